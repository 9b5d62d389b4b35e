#!/usr/bin/env bash
# The real window program on a real (virtual) display, driven by mouse and keyboard as a user
# drives it, against the simulated box on a pty: a Y-Modem download by clicking, then an upload
# after switching the direction in the Port Setting dialog. Screenshots are kept in ARTIFACTS.
#   window-e2e.sh VIZEDO VIZEDO_BOX ARTIFACTS
set -euo pipefail
vizedo=$1 box=$2 artifacts=$3
mkdir -p "$artifacts"
for tool in Xvfb xdotool import cmp; do
    command -v "$tool" >/dev/null || { echo "window-e2e: $tool is missing (tools/install-deps installs it)"; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "window-e2e: $*" >&2; import -window root "$artifacts/failure.png" 2>/dev/null || true; exit 1; }

# A display of our own, on a free number.
exec 3<> "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/displayfd" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/displayfd")"
[ "$DISPLAY" != ":" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"

export VIZEDO_HOME="$work/config" XDG_RUNTIME_DIR="$work"
unset QT_QPA_PLATFORM
mkdir -p "$VIZEDO_HOME" "$work/files" "$work/box" "$work/up"
head -c 30000 /dev/urandom > "$work/files/sample.wcs"
head -c 7000 /dev/urandom > "$work/boxfile.wcs"

"$box" --com 1 --store "$work/box" --send "$work/boxfile.wcs" --offer 300 > "$work/box.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q '^ready' "$work/box.log" && break; sleep 0.1; done
grep -q '^ready' "$work/box.log" || fail "the box did not start: $(cat "$work/box.log")"

"$vizedo" > "$work/vizedo.log" 2>&1 &
vizedo_pid=$!
pids+=($vizedo_pid)
main=$(xdotool search --sync --onlyvisible --name '^Vizedo\(' | head -n1)
eval "$(xdotool getwindowgeometry --shell "$main")"
wx=$X wy=$Y

# Clicks at a point of the main window's client area.
click() { xdotool mousemove --sync $((wx + $1)) $((wy + $2)) click 1; }
# Waits for a window whose name matches, and gives it the keyboard (there is no window manager).
focus_window() {
    local id
    id=$(timeout 20 xdotool search --sync --onlyvisible --name "$1" | head -n1) || fail "no window '$1'"
    xdotool windowfocus --sync "$id"
    echo "$id"
}
title() { xdotool getwindowname "$main"; }
await_title() {
    for _ in $(seq 300); do [ "$(title)" = "$1" ] && return 0; sleep 0.1; done
    fail "title '$(title)', expected '$1'"
}

await_title 'Vizedo(DownLoad)'
import -window root "$artifacts/idle.png"

# DownLoad with no file chosen opens the file dialog first.
click 506 88
focus_window '^Open$' > /dev/null
xdotool type --delay 5 "$work/files/sample.wcs"
xdotool key Return
result=$(focus_window '^Success$')
import -window root "$artifacts/download-success.png"
xdotool key Return
await_title 'Vizedo(DownLoad)'
cmp "$work/files/sample.wcs" "$work/box/sample.wcs" || fail "the box received other bytes"

# Switch to UpLoad in the Port Setting dialog: the Mode list is the seventh control in tab order.
click 506 38
setting=$(focus_window '^Port Setting$')
import -window root "$artifacts/port-setting.png"
eval "$(xdotool getwindowgeometry --shell "$setting")"
# Mode list at (74, 143) dialog units, 2 pixels each.
xdotool mousemove --sync $((X + 148 + 60)) $((Y + 286 + 12)) click 1
sleep 0.3
xdotool key Down Return
sleep 0.2
# OK at (67, 181).
xdotool mousemove --sync $((X + 134 + 50)) $((Y + 362 + 15)) click 1
await_title 'Vizedo(UpLoad)'

# UpLoad: the folder chooser, then the box's file under its own name.
click 506 88
focus_window '^Find Directory$' > /dev/null
xdotool type --delay 5 "$work/up"
xdotool key Return
focus_window '^Success$' > /dev/null
import -window root "$artifacts/upload-success.png"
xdotool key Return
await_title 'Vizedo(UpLoad)'
cmp "$work/boxfile.wcs" "$work/up/boxfile.wcs" || fail "the upload holds other bytes"
[ ! -e "$work/up/tmp_upload.wcs" ] || fail "the temporary upload file was left behind"

# Only the close button ends the program; it stores the preferences.
click 28 30
for _ in $(seq 100); do kill -0 "$vizedo_pid" 2>/dev/null || break; sleep 0.1; done
! kill -0 "$vizedo_pid" 2>/dev/null || fail "the close button did not end the program"
wait "$vizedo_pid" || fail "the program ended with status $?"
grep -q '"Program_Comm_Mode"=hex(1):01,00,00,00' "$VIZEDO_HOME/registry.reg" || fail "mode not stored: $(cat "$VIZEDO_HOME/registry.reg")"
echo "window-e2e: download and upload by clicking passed; screenshots in $artifacts"
