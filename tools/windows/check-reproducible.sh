#!/bin/bash
# Checks that the Windows release is reproducible: writes it with
# scripts/package-windows.sh in the project, then again, later, in a copy of
# the project in another folder whose files all bear another time, with
# another umask, time zone and locale, and requires the two zips, and the
# two installers, to be the same byte for byte. The second build's Qt is a
# copy of the first's in another folder, so that the release cannot depend
# on where the cache of tools/windows/build-qt.sh is; that another cache
# gives the same Qt DLLs is checked against their recorded hashes
# (tools/windows/check-qt.sh, which package-windows.sh runs).
# When they differ it names the members that differ and shows how: with
# diffoscope (Debian package diffoscope-minimal, installed then if missing),
# else with the bytes that differ (cmp -l).
#
# Usage: tools/windows/check-reproducible.sh
# The first release stays in build/package, the second's in
# build/reproducible-windows-copy/build/package.
set -euo pipefail
cd "$(dirname "$0")/../.."
source_dir=$PWD

echo "== first build, in $source_dir"
bash scripts/package-windows.sh
first_zip=$(ls "$source_dir"/build/package/holelayout-*-windows-x64.zip)
first_setup=$(ls "$source_dir"/build/package/holelayout-*-setup-x64.exe)

qt=$(bash tools/windows/build-qt.sh)
qt_copy=$source_dir/build/reproducible-windows-qt
rm -rf "$qt_copy"
mkdir -p "$qt_copy"
# The Qt and its source, whose licence texts the release carries.
cp -a "$qt" "$(dirname "$qt")/sources" "$qt_copy/"
copy=$source_dir/build/reproducible-windows-copy
HOLELAYOUT_WINDOWS_QT_CACHE=$qt_copy bash tools/lib/run-in-altered-copy.sh "$copy" bash scripts/package-windows.sh
rm -rf "$qt_copy"
second_zip=$(ls "$copy"/build/package/holelayout-*-windows-x64.zip)
second_setup=$(ls "$copy"/build/package/holelayout-*-setup-x64.exe)

sha256sum "$first_zip" "$second_zip" "$first_setup" "$second_setup"
differing=()
cmp -s "$first_zip" "$second_zip" || differing+=(zip)
cmp -s "$first_setup" "$second_setup" || differing+=(installer)
if [ ${#differing[@]} -eq 0 ]; then
    echo "== the two zips and the two installers are the same byte for byte"
    rm -rf "$copy"
    exit 0
fi

echo "== they differ: ${differing[*]}" >&2
compare=$(mktemp -d)
trap 'rm -rf "$compare"' EXIT
for n in 1 2; do
    zip=$first_zip
    [ $n -eq 2 ] && zip=$second_zip
    mkdir -p "$compare/$n"
    python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$zip" "$compare/$n"
    zipinfo -v "$zip" >"$compare/$n.zipinfo"
done
echo "-- the zips' members whose contents differ:" >&2
diff -rq "$compare/1" "$compare/2" | sed "s|$compare/[12]/||g" >&2 || true
if ! command -v diffoscope >/dev/null; then
    source scripts/packages.sh
    install_missing diffoscope-minimal || true
fi
if command -v diffoscope >/dev/null; then
    for kind in "${differing[@]}"; do
        if [ "$kind" = zip ]; then
            echo "-- diffoscope of the zips (its first 400 lines):" >&2
            diffoscope --text - "$first_zip" "$second_zip" 2>&1 | head -n 400 >&2 || true
        else
            echo "-- diffoscope of the installers (its first 200 lines):" >&2
            diffoscope --text - "$first_setup" "$second_setup" 2>&1 | head -n 200 >&2 || true
        fi
    done
else
    echo "-- the zips' member headers:" >&2
    diff "$compare/1.zipinfo" "$compare/2.zipinfo" | head -n 100 >&2 || true
fi
for kind in "${differing[@]}"; do
    [ "$kind" = installer ] || continue
    echo "-- the installers' differing bytes (offset, octal values; the first 40):" >&2
    cmp -l "$first_setup" "$second_setup" | head -n 40 >&2 || true
done
exit 1
