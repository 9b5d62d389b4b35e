#!/usr/bin/env bash
# The real window program on a real (virtual) display, driven by mouse and keyboard as a user
# drives it, against the simulated box on a pty: the four transfers, switching direction and
# protocol in the Port Setting dialog after the administrator password. Screenshots are kept
# in ARTIFACTS.
#   window-e2e.sh VIZEDO VIZEDO_BOX ARTIFACTS
set -euo pipefail
vizedo=$1 box=$2 artifacts=$3
mkdir -p "$artifacts"
for tool in Xvfb xdotool import cmp; do
    command -v "$tool" >/dev/null || { echo "window-e2e: $tool is missing (tools/install-deps installs it)"; exit 1; }
done

NAME=window-e2e
box_pid=
# shellcheck source=x-display.sh
source "$(dirname "$0")/x-display.sh"

export VIZEDO_HOME="$work/config" XDG_RUNTIME_DIR="$work"
unset QT_QPA_PLATFORM
mkdir -p "$VIZEDO_HOME" "$work/files" "$work/box" "$work/up"
head -c 30000 /dev/urandom > "$work/files/sample.wcs"
head -c 7000 /dev/urandom > "$work/boxfile.wcs"
# Images and dumps carry their length in bytes 12..15, little-endian.
with_length() {   # SIZE FILE
    head -c 12 /dev/urandom > "$2"
    printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))" >> "$2"
    head -c $(($1 - 16)) /dev/urandom >> "$2"
}
with_length 20000 "$work/files/image.bin"
with_length 5000 "$work/dump.bin"

start_box() {   # the upload protocol the box answers with
    [ -z "$box_pid" ] || { kill "$box_pid"; wait "$box_pid" 2>/dev/null || true; }
    : > "$work/box.log"
    "$box" --com 1 --store "$work/box" --send "$2" --send-protocol "$1" --offer 300 --quiet 1000 \
        >> "$work/box.log" 2>&1 &
    box_pid=$!
    for _ in $(seq 100); do grep -q '^ready' "$work/box.log" && return 0; sleep 0.1; done
    fail "the box did not start"
}
start_box ymodem "$work/boxfile.wcs"

# Clicks at a point of the main window's client area.
click() { xdotool mousemove --sync $((wx + $1)) $((wy + $2)) click 1; }
# There is no window manager: a window found gets the keyboard from xdotool.
focus_window() {
    local id
    id=$(find_window "$1")
    xdotool windowfocus --sync "$id" 2>/dev/null || { id=$(find_window "$1"); xdotool windowfocus --sync "$id"; }
    echo "$id"
}
title() { xdotool getwindowname "$main"; }
await_title() {
    for _ in $(seq 300); do [ "$(title)" = "$1" ] && return 0; sleep 0.1; done
    fail "title '$(title)', expected '$1'"
}
# Presses DownLoad/UpLoad, answers the file or folder chooser with PATH, and closes the
# result box, which must be captioned "Success".
transfer() {   # CHOOSER-TITLE PATH SCREENSHOT
    click 506 88
    focus_window "$1" > /dev/null
    xdotool type --delay 5 "$2"
    xdotool key Return
    focus_window '^Success$' > /dev/null
    import -window root "$artifacts/$3"
    xdotool key Return
}
# In the Port Setting dialog: opens the list at (x, y) dialog units and presses KEYS in it.
choose() {   # DIALOG X Y KEYS...
    local dialog=$1 x=$2 y=$3
    shift 3
    eval "$(xdotool getwindowgeometry --shell "$dialog")"
    xdotool mousemove --sync $((X + 2 * x + 60)) $((Y + 2 * y + 12)) click 1
    sleep 0.3
    xdotool key "$@" Return
    sleep 0.2
}
press_ok() {   # DIALOG: OK at (67, 181)
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove --sync $((X + 134 + 50)) $((Y + 362 + 15)) click 1
}

"$vizedo" > "$work/vizedo.log" 2>&1 &
vizedo_pid=$!
pids+=($vizedo_pid)
main=$(find_window '^Vizedo\(')
eval "$(xdotool getwindowgeometry --shell "$main")"
wx=$X wy=$Y

await_title 'Vizedo(DownLoad)'
import -window root "$artifacts/idle.png"

# 1. Y-Modem download: DownLoad with no file chosen opens the file dialog first.
transfer '^Open$' "$work/files/sample.wcs" ymodem-download.png
await_title 'Vizedo(DownLoad)'
cmp "$work/files/sample.wcs" "$work/box/sample.wcs" || fail "Y-Modem download: the box holds other bytes"

# 2. Y-Modem upload, after switching the direction in the Port Setting dialog.
click 506 38
setting=$(focus_window '^Port Setting$')
import -window root "$artifacts/port-setting-user.png"
choose "$setting" 74 143 Down
press_ok "$setting"
await_title 'Vizedo(UpLoad)'
transfer '^Find Directory$' "$work/up" ymodem-upload.png
await_title 'Vizedo(UpLoad)'
cmp "$work/boxfile.wcs" "$work/up/boxfile.wcs" || fail "Y-Modem upload: other bytes"
[ ! -e "$work/up/tmp_upload.wcs" ] || fail "the temporary upload file was left behind"

# 3. The administrator's password (Home), then X-Modem and DownLoad.
xdotool windowfocus --sync "$main"
xdotool key Home
focus_window '^Password$' > /dev/null
xdotool type --delay 5 plumtea
xdotool key Return
for _ in $(seq 50); do xdotool search --onlyvisible --name '^Password$' >/dev/null 2>&1 || break; sleep 0.1; done
click 506 38
setting=$(focus_window '^Port Setting$')
import -window root "$artifacts/port-setting-administrator.png"
choose "$setting" 74 110 Up
choose "$setting" 74 143 Up
press_ok "$setting"
await_title 'Vizedo(DownLoad)'
transfer '^Open$' "$work/files/image.bin" xmodem-download.png
await_title 'Vizedo(DownLoad)'
for _ in $(seq 50); do grep -q 'xmodem download' "$work/box.log" && break; sleep 0.1; done
image=$(sed -n 's/^transfer xmodem download result=ok .*name=//p' "$work/box.log")
[ -n "$image" ] || fail "X-Modem download: the box kept nothing"
cmp "$work/files/image.bin" "$work/box/$image" || fail "X-Modem download: the box holds other bytes"

# 4. X-Modem upload into a file named without ".bin".
# The dialog shows the model's protocol each time it opens: X-Modem is chosen again.
start_box xmodem "$work/dump.bin"
click 506 38
setting=$(focus_window '^Port Setting$')
choose "$setting" 74 110 Up
choose "$setting" 74 143 Down
press_ok "$setting"
await_title 'Vizedo(UpLoad)'
transfer '^Save As$' "$work/up/dump" xmodem-upload.png
await_title 'Vizedo(UpLoad)'
[ "$(stat -c %s "$work/up/dump.bin")" = 5120 ] || fail "X-Modem upload: not padded to whole blocks"
cmp -n 5000 "$work/dump.bin" "$work/up/dump.bin" || fail "X-Modem upload: other bytes"

# Only the close button ends the program; it stores the preferences.
click 28 30
for _ in $(seq 100); do kill -0 "$vizedo_pid" 2>/dev/null || break; sleep 0.1; done
! kill -0 "$vizedo_pid" 2>/dev/null || fail "the close button did not end the program"
wait "$vizedo_pid" || fail "the program ended with status $?"
grep -q '"Program_Comm_Mode"=hex(1):01,00,00,00' "$VIZEDO_HOME/registry.reg" ||
    fail "mode not stored: $(cat "$VIZEDO_HOME/registry.reg")"
echo "window-e2e: the four transfers by clicking passed; screenshots in $artifacts"
