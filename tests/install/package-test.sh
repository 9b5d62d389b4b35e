#!/usr/bin/env bash
# The Debian package on this system, as a technician installs it: it builds, installs with
# dpkg, its programs and manual page work from the installed copy, the window starts under
# Xvfb, and removing it leaves none of its files. Run by `./test --package` (CI runs it).
#   package-test.sh BUILD_DIR
set -euo pipefail
build=$1
fail() { echo "package-test: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "run as root: it installs and removes the package"
if dpkg-query -W -f='${Status}' vizedo 2>/dev/null | grep -q "install ok installed"; then
    fail "a vizedo package is installed already; remove it first (dpkg -r vizedo)"
fi

rm -f "$build"/vizedo_*.deb
cmake --build "$build" --target package > "$build/package.log" 2>&1 || fail "cpack failed: $(tail "$build/package.log")"
deb=$(ls "$build"/vizedo_*.deb)
echo "package-test: built $deb"

files=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sed 's|^\./||' | sort)
! grep -q '^usr/local' <<< "$files" || fail "files under /usr/local: $files"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libqt6gui6 libqt6core6 libc6 libstdc++6; do
    grep -q "$library" <<< "$depends" || fail "Depends lacks $library: $depends"
done
recommends=$(dpkg-deb -f "$deb" Recommends)
grep -qw qt6-wayland <<< "$recommends" || fail "Recommends lacks qt6-wayland: $recommends"

work=$(mktemp -d)
installed=no
cleanup() {
    [ "$installed" = no ] || dpkg -r vizedo > /dev/null 2>&1 || true
    [ -z "${xvfb:-}" ] || kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

dpkg -i "$deb" > "$work/dpkg.log" 2>&1 || fail "dpkg -i failed: $(cat "$work/dpkg.log")"
installed=yes
for file in $files; do
    [ -e "/$file" ] || fail "/$file is not there after dpkg -i"
done

/usr/bin/vizedo-xfer --help | grep -q '^Usage: vizedo-xfer' || fail "vizedo-xfer --help"
MANPAGER=cat MANWIDTH=100 man vizedo-xfer 2>/dev/null | grep -q 'vizedo-xfer' || fail "man vizedo-xfer"

# The installed window on a display of its own, with a settings folder of its own.
exec 3<> "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/displayfd" ] && break; sleep 0.1; done
display=":$(head -n1 "$work/displayfd")"
env -u QT_QPA_PLATFORM DISPLAY="$display" VIZEDO_HOME="$work/config" XDG_RUNTIME_DIR="$work" \
    /usr/bin/vizedo > "$work/vizedo.log" 2>&1 &
window=$!
shown=no
for _ in $(seq 100); do
    if DISPLAY="$display" xdotool search --onlyvisible --name '^Vizedo\(DownLoad\)$' > /dev/null 2>&1; then
        shown=yes
        break
    fi
    sleep 0.1
done
kill "$window" 2>/dev/null || true
wait "$window" 2>/dev/null || true
[ "$shown" = yes ] || fail "the installed window did not show: $(cat "$work/vizedo.log")"

dpkg -r vizedo > "$work/dpkg.log" 2>&1 || fail "dpkg -r failed: $(cat "$work/dpkg.log")"
installed=no
for file in $files; do
    [ ! -e "/$file" ] || fail "/$file is left after dpkg -r"
done
echo "package-test: installed, used and removed; $(wc -w <<< "$files") files, Depends: $depends"
