#!/usr/bin/env bash
# `cmake --install` into a scratch DESTDIR: exactly the expected files, a valid desktop entry and
# metainfo, and manual pages that say what the installed programs' --help says.
#   install-test.sh BUILD_DIR
set -euo pipefail
build=$1
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
fail() { echo "install-test: $*" >&2; exit 1; }

DESTDIR="$dest" cmake --install "$build" --prefix /usr > /dev/null
actual=$(cd "$dest" && find . -type f -o -type l | sed 's|^\./||' | sort)
expected=$(sort <<'LIST'
usr/bin/vizedo
usr/bin/vizedo-box
usr/bin/vizedo-xfer
usr/share/applications/org.vizedo.Vizedo.desktop
usr/share/icons/hicolor/16x16/apps/org.vizedo.Vizedo.png
usr/share/icons/hicolor/32x32/apps/org.vizedo.Vizedo.png
usr/share/icons/hicolor/48x48/apps/org.vizedo.Vizedo.png
usr/share/icons/hicolor/64x64/apps/org.vizedo.Vizedo.png
usr/share/icons/hicolor/128x128/apps/org.vizedo.Vizedo.png
usr/share/icons/hicolor/256x256/apps/org.vizedo.Vizedo.png
usr/share/man/man1/vizedo-box.1.gz
usr/share/man/man1/vizedo-xfer.1.gz
usr/share/metainfo/org.vizedo.Vizedo.metainfo.xml
LIST
)
[ "$actual" = "$expected" ] || fail "installed files differ:
$(diff <(echo "$expected") <(echo "$actual"))"

desktop-file-validate "$dest/usr/share/applications/org.vizedo.Vizedo.desktop" ||
    fail "desktop entry not valid"
appstreamcli validate --no-net "$dest/usr/share/metainfo/org.vizedo.Vizedo.metainfo.xml" > /dev/null ||
    fail "metainfo not valid: $(appstreamcli validate --no-net "$dest/usr/share/metainfo/org.vizedo.Vizedo.metainfo.xml")"
for size in 16 32 48 64 128 256; do
    png="$dest/usr/share/icons/hicolor/${size}x${size}/apps/org.vizedo.Vizedo.png"
    [ "$(identify -format '%wx%h' "$png")" = "${size}x${size}" ] || fail "icon $png is not ${size}x${size}"
done

# Each manual page carries every option line of its program's --help.
for program in vizedo-xfer vizedo-box; do
    page=$(MANWIDTH=200 man -l "$dest/usr/share/man/man1/$program.1.gz" 2>/dev/null | tr -s ' ')
    options=$("$dest/usr/bin/$program" --help | grep -oE '^ +--[a-z-]+' | tr -d ' ' | sort -u)
    [ -n "$options" ] || fail "$program --help lists no options"
    for option in $options; do
        grep -q -- "$option" <<< "$page" || fail "the manual page of $program lacks $option"
    done
done
echo "install-test: $(wc -l <<< "$actual") files installed as expected, desktop entry, metainfo, icons and manual pages valid"
