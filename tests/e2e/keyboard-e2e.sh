#!/usr/bin/env bash
# The real window program by keyboard and screen reader alone: under Xvfb with a window
# manager (openbox) and the accessibility bus, it walks the window's accessible tree, then
# runs a download and an upload against the simulated box with keys only (xdotool key/type,
# the mouse never moves), reading each result box over AT-SPI. A screenshot of every focus
# step is kept in ARTIFACTS, and each Tab must change the picture.
#   keyboard-e2e.sh VIZEDO VIZEDO_BOX ARTIFACTS
# Skips (status 77) only when a tool it needs is not installed.
set -euo pipefail
vizedo=$1 box=$2 artifacts=$3
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb openbox dbus-run-session dbus-send xdotool import compare /usr/libexec/at-spi-bus-launcher; do
    command -v "$tool" >/dev/null || { echo "keyboard-e2e: SKIPPED: $tool is missing (tools/install-deps installs it)"; exit 77; }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null ||
    { echo "keyboard-e2e: SKIPPED: python3-pyatspi is missing (tools/install-deps installs it)"; exit 77; }
# A session bus of its own, which starts the accessibility bus on demand.
if [ -z "${KEYBOARD_E2E_BUS:-}" ]; then
    exec env KEYBOARD_E2E_BUS=1 dbus-run-session -- "$0" "$@"
fi
mkdir -p "$artifacts"
rm -f "$artifacts"/*.png

NAME=keyboard-e2e
# shellcheck source=x-display.sh
source "$here/x-display.sh"
openbox > "$work/openbox.log" 2>&1 &
pids+=($!)
# The accessibility bus, started before the window asks for it: the window's start-up waits
# for its answer.
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress > "$work/a11y-bus" ||
    fail "the accessibility bus does not start"

export VIZEDO_HOME="$work/config" XDG_RUNTIME_DIR="$work" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset QT_QPA_PLATFORM
mkdir -p "$VIZEDO_HOME" "$work/files" "$work/box" "$work/up"
head -c 30000 /dev/urandom > "$work/files/sample.wcs"
head -c 7000 /dev/urandom > "$work/boxfile.wcs"

"$box" --com 1 --store "$work/box" --send "$work/boxfile.wcs" --send-protocol ymodem --offer 300 \
    --quiet 1000 > "$work/box.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q '^ready' "$work/box.log" && break; sleep 0.1; done
grep -q '^ready' "$work/box.log" || fail "the box did not start"

step=0
last=
# A picture of the screen as the next step; NAME tells what it shows.
shot() {   # NAME
    step=$((step + 1))
    last="$artifacts/$(printf '%02d' $step)-$1.png"
    import -window root "$last"
}
# Presses Tab (or Shift+Tab, or another KEY): the next picture must differ from the last.
tab() {   # KEY NAME
    local before=$last
    xdotool key "$1"
    for _ in $(seq 50); do
        shot "$2"
        [ "$(compare -metric AE "$before" "$last" null: 2>&1 || true)" != 0 ] && return 0
        step=$((step - 1))
        sleep 0.1
    done
    fail "$1 to $2 left the picture as it was"
}
say() {   # TEXT: waits until the screen reader can read TEXT
    /usr/bin/python3 "$here/a11y-read.py" await "$1" 20 > "$work/role" || fail "no '$1' over AT-SPI"
    echo "keyboard-e2e: heard '$1' ($(cat "$work/role"))"
}
start_window() {
    "$vizedo" > "$work/vizedo.log" 2>&1 &
    vizedo_pid=$!
    pids+=($vizedo_pid)
    # A program that talks to the accessibility bus may take its time to start on a busy machine.
    for _ in $(seq 600); do
        main=$(xdotool search --onlyvisible --name '^Vizedo\(' 2>/dev/null | head -n1) || true
        [ -n "$main" ] && break
        kill -0 "$vizedo_pid" 2>/dev/null || fail "the program ended before its window showed"
        sleep 0.1
    done
    [ -n "$main" ] || fail "no window after a minute; the program still runs"
    # The keys go where the window manager sends them: wait until that is the window.
    for _ in $(seq 100); do
        xdotool windowactivate "$main" 2>/dev/null || true
        [ "$(xdotool getactivewindow 2>/dev/null)" = "$main" ] && return 0
        sleep 0.1
    done
    fail "the window manager did not give the window the keyboard"
}

# The tree as a screen reader sees it.
start_window
say "DownLoad"
/usr/bin/python3 "$here/a11y-read.py" tree > "$artifacts/tree.txt" || fail "cannot read the tree"
cat "$artifacts/tree.txt"
for expected in "push button | Close" "push button | Setting" "push button | DownLoad" "push button | File Open" \
                "progress bar | 0%"; do
    grep -qF "$expected" "$artifacts/tree.txt" || fail "the tree lacks '$expected'"
done
grep -q "label | Ver " "$artifacts/tree.txt" || fail "the tree lacks the status line"

# The download: the focus starts on DownLoad; Tab round the window, one picture a step.
shot start
tab Tab file-open
tab Tab close
tab Tab setting
tab Tab download
# What a screen reader hears while the transfer runs.
/usr/bin/python3 "$here/a11y-read.py" listen > "$work/heard" 2> "$work/listen.log" &
listener=$!
pids+=($listener)
for _ in $(seq 100); do grep -q '^listening' "$work/heard" && break; sleep 0.1; done
grep -q '^listening' "$work/heard" || fail "cannot listen on the accessibility bus: $(cat "$work/listen.log")"
xdotool key space
find_window '^Open$' > /dev/null
shot file-dialog
xdotool type --delay 5 "$work/files/sample.wcs"
xdotool key Return
say "Download Success!!"
grep -q ' in alert$' "$work/role" || fail "the result box is no alert"
shot download-success
xdotool key Return
for _ in $(seq 100); do [ "$(xdotool getwindowname "$main")" = 'Vizedo(DownLoad)' ] && break; sleep 0.1; done
cmp "$work/files/sample.wcs" "$work/box/sample.wcs" || fail "download: the box holds other bytes"
kill "$listener"
cp "$work/heard" "$artifacts/heard-during-download.txt"
grep -q 'accessible-name | label | Downloading\.\.$' "$work/heard" || fail "the status line's change was not heard"
grep -Eq '(accessible-value|value-changed) \| progress bar' "$work/heard" || fail "the progress was not heard"

# Shift+Tab back to the close button, and Space on it ends the program; it starts again with
# the stored preferences changed: MODE (0 download, 1 upload) and SKIN (0 Blue, 1 Red, 2 Green).
restart() {   # NAME MODE SKIN
    shot "$1-after"
    tab shift+Tab "$1-setting"
    tab shift+Tab "$1-close"
    shift
    xdotool key space
    for _ in $(seq 100); do kill -0 "$vizedo_pid" 2>/dev/null || break; sleep 0.1; done
    ! kill -0 "$vizedo_pid" 2>/dev/null || fail "Space on the close button did not end the program"
    sed -i -e "s/^\"Program_Comm_Mode\"=.*/\"Program_Comm_Mode\"=hex(1):0$1,00,00,00/" \
        -e "s/^\"Program_Comm_SKIN\"=.*/\"Program_Comm_SKIN\"=hex(1):0$2,00,00,00/" "$VIZEDO_HOME/registry.reg"
    start_window
}

# The upload, in the Blue skin: a new start in upload mode, UpLoad by Space, the folder typed
# into the chooser.
restart download 1 0
say "UpLoad"
shot blue-upload
tab Tab blue-file-save
tab shift+Tab blue-upload-again
xdotool key space
find_window '^Find Directory$' > /dev/null
shot folder-dialog
xdotool type --delay 5 "$work/up"
xdotool key Return
say "Upload Success"
grep -q ' in alert$' "$work/role" || fail "the result box is no alert"
shot upload-success
xdotool key Return
for _ in $(seq 100); do [ -f "$work/up/boxfile.wcs" ] && break; sleep 0.1; done
cmp "$work/boxfile.wcs" "$work/up/boxfile.wcs" || fail "upload: other bytes"

# The ring in the Red skin too.
restart blue-upload 0 1
say "DownLoad"
shot red-start
tab Tab red-file-open
tab Tab red-close

# The window's menu from the keyboard, at the focused button (the menu shows in the picture; a
# popup menu is no part of the tree Qt serves): About by Down and Enter, closed by Enter.
for keys in Menu shift+F10; do
    tab "$keys" "menu-by-$keys"
    xdotool key Down Return
    about=$(find_window '^About Vizedo$')
    shot "about-by-$keys"
    say "About Vizedo"
    xdotool key Return
    for _ in $(seq 100); do xdotool search --onlyvisible --name '^About Vizedo$' >/dev/null 2>&1 || break; sleep 0.1; done
    ! xdotool search --onlyvisible --name '^About Vizedo$' >/dev/null 2>&1 || fail "Enter did not close About ($about)"
    shot "after-about-by-$keys"
done
echo "keyboard-e2e: a download and an upload by keyboard alone, heard over AT-SPI; screenshots in $artifacts"
