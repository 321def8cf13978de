#!/bin/bash
# Checks the Debian package as a user gets it, in a fresh Debian root that
# has no build tools (run as root there): installs it with apt, which must
# resolve its Depends; finds its files; validates its desktop entry and
# metainfo; opens the installed program under Xvfb and drives it over the
# accessibility bus until it writes the default Run1 drilling program, byte
# for byte the golden file; then purges it, which must leave none of its
# files behind. The package's autopkgtest (debian/tests/installed-program)
# makes the same checks of the installed files and program: change both
# together.
#
# Usage: tools/debian/check-installed.sh DEB SOURCE_DIR
#   SOURCE_DIR  the project's source tree (its end-to-end test and golden files)
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 DEB SOURCE_DIR" >&2; exit 2; }
deb=$(realpath "$1")
source_dir=$(realpath "$2")
export DEBIAN_FRONTEND=noninteractive

# The package's own files (its folders may stay, holding others' files).
listing=$(dpkg-deb --fsys-tarfile "$deb" | tar -t)
mapfile -t files < <(grep -v '/$' <<<"$listing" | sed 's|^\./|/|')
[ ${#files[@]} -gt 0 ] || { echo "$deb holds no files" >&2; exit 1; }

echo "-- apt-get install $deb"
apt-get update -q
apt-get install -y -q "$deb"
echo "-- the tools that check it, none of them a build tool"
# (screenshots of Run1's dots with xwd and ImageMagick, the printed PDF
# read with poppler's tools)
apt-get install -y -q desktop-file-utils appstream xvfb xauth xdotool dbus dbus-x11 \
    at-spi2-core python3-pyatspi x11-apps imagemagick poppler-utils
for tool in cc c++ gcc g++ cmake ninja make; do
    if command -v "$tool" >/dev/null; then
        echo "this root has the build tool $tool: it must not" >&2
        exit 1
    fi
done

echo "-- the installed files"
for file in /usr/bin/holelayout /usr/share/applications/holelayout.desktop \
    /usr/share/metainfo/io.github.holelayout.metainfo.xml \
    /usr/share/icons/hicolor/16x16/apps/holelayout.png \
    /usr/share/icons/hicolor/32x32/apps/holelayout.png \
    /usr/share/icons/hicolor/scalable/apps/holelayout.svg \
    /usr/share/doc/holelayout/copyright /usr/share/man/man1/holelayout.1.gz; do
    [ -f "$file" ] || { echo "not installed: $file" >&2; exit 1; }
done
[ -x /usr/bin/holelayout ] || { echo "/usr/bin/holelayout is not executable" >&2; exit 1; }

echo "-- desktop-file-validate and appstreamcli validate"
desktop-file-validate /usr/share/applications/holelayout.desktop
# As in tests/packaging/appstream_overrides.cmake (change both together):
# the project has no homepage to name yet, which AppStream 1.0 warns of
# (0.16 does not know the tag).
overrides=()
version=$(appstreamcli --version | grep -oE '[0-9]+\.[0-9]+' | head -n 1)
[ "${version%%.*}" -ge 1 ] && overrides=(--override=url-homepage-missing=info)
appstreamcli validate --no-net "${overrides[@]}" \
    /usr/share/metainfo/io.github.holelayout.metainfo.xml

echo "-- the installed program under Xvfb, driven over the accessibility bus"
python3 "$source_dir/tests/e2e/holelayout_e2e.py" /usr/bin/holelayout "$source_dir"

echo "-- apt-get purge holelayout"
apt-get purge -y -q holelayout
left=()
for file in "${files[@]}"; do
    if [ -e "$file" ] || [ -L "$file" ]; then left+=("$file"); fi
done
[ -e /usr/share/doc/holelayout ] && left+=(/usr/share/doc/holelayout)
if [ ${#left[@]} -gt 0 ]; then
    echo "the purge left these behind:" >&2
    printf '  %s\n' "${left[@]}" >&2
    exit 1
fi
echo "-- the package installed, ran, wrote the golden program and purged without a trace"
