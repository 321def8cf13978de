#!/bin/bash
# Runs the Windows program of a release zip under Wine on a virtual display,
# driven with keys and the mouse, against the native program built from
# this checkout (tests/windows/wine_e2e_test.py).
#
# Usage: tools/windows/test-e2e.sh ZIP [--native PROGRAM] [--picture PNG]
#
#   ZIP        build/package/holelayout-<version>-windows-x64.zip
#   --native   the Linux program to compare with (default: build/test's,
#              configured and built when missing, the program alone)
#   --picture  also write the window after Run1 under Wine, e.g.
#              docs/run1-wine.png
#
# The Wine prefix is kept in build/wine-e2e between runs (made on the first
# one, which takes a few seconds longer). Wine is found and set up as
# tools/windows/wine-env.sh says, which the test reads; its server's socket
# folder in /tmp goes when the run ends. Exit code 77: skipped, as Wine or
# another tool is missing.
set -euo pipefail
cd "$(dirname "$0")/../.."
[ $# -ge 1 ] || { sed -n '6,13p' "$0" | sed 's/^# *//' >&2; exit 2; }
zip=$1
shift
native=
extra=()
while [ $# -gt 0 ]; do
    case $1 in
        --native) native=$2; shift 2 ;;
        --picture) extra+=(--picture "$2"); shift 2 ;;
        *) echo "windows/test-e2e: unknown option $1" >&2; exit 2 ;;
    esac
done
if [ -z "$native" ]; then
    native=build/test/app/holelayout
    if [ ! -x "$native" ]; then
        # Neither the tests nor the benchmarks, whose libraries the program
        # does not need.
        cmake -S . -B build/test -G Ninja -DHOLELAYOUT_WERROR=ON -DBUILD_TESTING=OFF \
            -DHOLELAYOUT_BENCHMARKS=OFF
        cmake --build build/test --target holelayout
    fi
fi
# Debian's own python3: the test needs nothing beyond its standard library.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
exec "$python" tests/windows/wine_e2e_test.py "$zip" "$native" --wine-folder build/wine-e2e \
    "${extra[@]}"
