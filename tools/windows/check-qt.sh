#!/bin/bash
# Compares the Qt DLLs that the Windows release ships, in a Qt built by
# tools/windows/build-qt.sh, with the hashes recorded for that Qt's recipe
# key in packaging/windows/qt-dll-sha256.txt: whoever built the cache, where
# and when, its DLLs must be those. The key is the one that names the cache
# folder, the first 16 hex digits of the sha256 of the recipe the folder
# holds (holelayout-qt-recipe.txt).
#
# Usage: tools/windows/check-qt.sh [--print] PREFIX
#   PREFIX    the Qt folder, as tools/windows/build-qt.sh prints it
#   --print   print the record's lines for this Qt instead of checking
#             (to add a key: tools/windows/check-qt.sh --print "$qt" >>
#             packaging/windows/qt-dll-sha256.txt)
# Exits 0 when the DLLs match the record, or when the record has no line for
# the key yet (said on standard error: a new toolchain's Qt, to be recorded
# once it is proven); 1 when they differ from the record.
set -euo pipefail
cd "$(dirname "$0")/../.."
record=$PWD/packaging/windows/qt-dll-sha256.txt

print=false
if [ "${1:-}" = --print ]; then
    print=true
    shift
fi
if [ $# -ne 1 ]; then
    echo "usage: $0 [--print] PREFIX" >&2
    exit 2
fi
prefix=$1
if [ ! -f "$prefix/holelayout-qt-recipe.txt" ]; then
    echo "windows/check-qt: $prefix is no Qt of tools/windows/build-qt.sh (no holelayout-qt-recipe.txt)" >&2
    exit 1
fi
key=$(sha256sum <"$prefix/holelayout-qt-recipe.txt" | cut -c1-16)

# What ships in the zip (scripts/package-windows.sh): the four libraries, the
# window system's plugin, and the Windows style (its file name depends on
# the Qt version).
lines() {
    local file
    (
        cd "$prefix"
        for file in bin/Qt6Core.dll bin/Qt6Gui.dll bin/Qt6PrintSupport.dll bin/Qt6Widgets.dll \
            plugins/platforms/qwindows.dll plugins/styles/*.dll; do
            [ -f "$file" ] || { echo "windows/check-qt: $prefix lacks $file" >&2; exit 1; }
            echo "$(sha256sum <"$file" | cut -d' ' -f1)  $key  $file"
        done
    ) | LC_ALL=C sort -k3
}

actual=$(lines)
if $print; then
    printf '%s\n' "$actual"
    exit 0
fi

expected=$(awk -v key="$key" '$1 !~ /^#/ && $2 == key' "$record" | LC_ALL=C sort -k3)
if [ -z "$expected" ]; then
    {
        echo "windows/check-qt: no recorded hashes for Qt key $key ($prefix),"
        echo "  so its DLLs are not checked. Once this Qt is proven (two caches built"
        echo "  apart give the same lines), record them with"
        echo "    tools/windows/check-qt.sh --print $prefix >>packaging/windows/qt-dll-sha256.txt"
    } >&2
    exit 0
fi
if [ "$actual" != "$expected" ]; then
    {
        echo "windows/check-qt: the Qt DLLs in $prefix differ from those recorded for key $key"
        echo "  in packaging/windows/qt-dll-sha256.txt (- recorded, + this cache):"
        diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") | sed -n 's/^[<>] /  &/p' |
            sed 's/^  </  -/; s/^  >/  +/'
        echo "  The cache was built otherwise than the recipe says; delete $prefix"
        echo "  and build it again with tools/windows/build-qt.sh."
    } >&2
    exit 1
fi
echo "windows/check-qt: the Qt DLLs match the record for key $key" >&2
