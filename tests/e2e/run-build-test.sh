#!/usr/bin/env bash
# ./run's build step: it builds the window, the simulated box and the command-line tool (the
# README's examples use all three), and `./run --build` needs no display. cmake is replaced by
# a stand-in that records how it was called, so nothing is built twice.
set -euo pipefail
source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/bin"
cat > "$scratch/bin/cmake" <<'STANDIN'
#!/bin/sh
echo "$*" >> "$CMAKE_LOG"
STANDIN
chmod +x "$scratch/bin/cmake"

export CMAKE_LOG="$scratch/cmake.log"
env -u DISPLAY -u WAYLAND_DISPLAY PATH="$scratch/bin:$PATH" "$source_dir/run" --build

fail=0
build_line=$(grep -- '--build build/plain' "$CMAKE_LOG" || true)
if [ -z "$build_line" ]; then
    echo "FAIL: ./run --build never built build/plain; cmake was called as:" >&2
    cat "$CMAKE_LOG" >&2
    exit 1
fi
targets=" ${build_line#*--target } "
for program in vizedo vizedo-box vizedo-xfer; do
    case "$targets" in
        *" $program "*) echo "ok: builds $program" ;;
        *) echo "FAIL: ./run does not build $program: cmake $build_line" >&2; fail=1 ;;
    esac
done
exit $fail
