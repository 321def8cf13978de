#!/bin/bash
# Checks that the Debian package is reproducible: builds it with
# scripts/package.sh in the project, then again, later, in a copy of the
# project in another folder whose files all bear another time, with another
# umask, time zone and locale, and requires the two packages to be the same
# byte for byte. When they differ it names the files that differ and shows
# how, with diffoscope (Debian package diffoscope-minimal, installed then if
# missing) or else with the two packages' member lists.
#
# Usage: tools/debian/check-reproducible.sh [--arch ARCH]
#   --arch ARCH  the package of another architecture, cross-built both
#                times (scripts/package.sh --arch ARCH)
# The first package stays in build/package, the second's in
# build/reproducible-copy-ARCH/build/package.
set -euo pipefail
cd "$(dirname "$0")/../.."
source_dir=$PWD
arch=$(dpkg --print-architecture)
arch_option=()
case "${1:-}" in
"") ;;
--arch) [ $# -eq 2 ] || { echo "usage: $0 [--arch ARCH]" >&2; exit 2; }; arch=$2; arch_option=(--arch "$2") ;;
*) echo "usage: $0 [--arch ARCH]" >&2; exit 2 ;;
esac

echo "== first build, in $source_dir"
bash scripts/package.sh "${arch_option[@]}"
first=$(ls "$source_dir"/build/package/*_"$arch".deb)

copy=$source_dir/build/reproducible-copy-$arch
bash tools/lib/run-in-altered-copy.sh "$copy" bash scripts/package.sh "${arch_option[@]}"
second=$(ls "$copy"/build/package/*_"$arch".deb)

sha256sum "$first" "$second"
if cmp -s "$first" "$second"; then
    echo "== the two packages are the same byte for byte"
    rm -rf "$copy"
    exit 0
fi

echo "== the two packages differ" >&2
compare=$(mktemp -d)
trap 'rm -rf "$compare"' EXIT
n=0
for deb in "$first" "$second"; do
    n=$((n + 1))
    mkdir -p "$compare/$n/files/data" "$compare/$n/files/control"
    dpkg-deb --extract "$deb" "$compare/$n/files/data"
    dpkg-deb --control "$deb" "$compare/$n/files/control"
    ar tv "$deb" >"$compare/$n/ar.txt"
    dpkg-deb --fsys-tarfile "$deb" | tar -tv --full-time >"$compare/$n/data.txt"
done
echo "-- files whose contents differ:" >&2
diff -rq "$compare/1/files" "$compare/2/files" | sed "s|$compare/[12]/files/||g" >&2 || true
if ! command -v diffoscope >/dev/null; then
    source scripts/packages.sh
    install_missing diffoscope-minimal || true
fi
if command -v diffoscope >/dev/null; then
    echo "-- diffoscope (its first 400 lines):" >&2
    diffoscope --text - "$first" "$second" 2>&1 | head -n 400 >&2 || true
else
    echo "-- the ar members and data.tar's members, with their times:" >&2
    diff "$compare/1/ar.txt" "$compare/2/ar.txt" >&2 || true
    diff "$compare/1/data.txt" "$compare/2/data.txt" >&2 || true
fi
exit 1
