# Sourced by the window's end-to-end scripts: a work folder, a display of our own on a free
# number, and the helpers that clean up, fail with the logs, and find a window.
# Expects: NAME (for messages), artifacts; gives: work, pids, fail, find_window, DISPLAY.
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}" ${box_pid:-}; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "$NAME: $*" >&2
    import -window root "$artifacts/failure.png" 2>/dev/null || true
    for log in box vizedo xvfb; do
        echo "--- $log:" >&2
        cat "$work/$log.log" >&2 2>/dev/null || true
    done
    exit 1
}

exec 3<> "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset > "$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/displayfd" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/displayfd")"
[ "$DISPLAY" != ":" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"

# Waits for a window whose name matches. xdotool gives up with BadWindow when a window goes
# away while it looks: look again.
find_window() {
    local id
    for _ in $(seq 200); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1) || true
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    fail "no window '$1'"
}
