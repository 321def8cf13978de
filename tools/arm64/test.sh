#!/bin/bash
# Cross-builds the program and every test for another architecture with
# warnings as errors and runs the whole CTest suite under qemu's user-mode
# emulator: ctest runs the target's test programs through the toolchain's
# emulator, and the kernel (binfmt_misc) runs the target's program where a
# test starts it (the end-to-end, spooler and packaging tests). The
# interpreter (rs274) and bCNC that the G-code tests use are this machine's
# own: they only read the programs that the target's build writes. It runs
# inside the cross root (tools/arm64/in-cross-root.sh, which sets
# HOLELAYOUT_CROSS_ARCH); tools/arm64/round.sh calls it. At the end it lists
# every test that was skipped, with its reason.
#
# Usage: tools/arm64/test.sh FOLDER
#   FOLDER  the build folder (e.g. build/cross-arm64); HOLELAYOUT_JOBS caps
#           the parallel jobs (default: every core)
set -euo pipefail
if [ $# -ne 1 ]; then
    echo "usage: $0 FOLDER" >&2
    exit 2
fi
if [ -z "${HOLELAYOUT_CROSS_ARCH:-}" ]; then
    echo "$0 runs in a cross root: tools/arm64/in-cross-root.sh ARCH $0 $1" >&2
    exit 2
fi
arch=$HOLELAYOUT_CROSS_ARCH
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$1"
root=$(cd "$1" && pwd)
jobs=${HOLELAYOUT_JOBS:-$(nproc)}

bash "$source_dir/tools/test/fetch-rs274.sh" "$root/rs274"
bash "$source_dir/tools/test/fetch-bcnc.sh" "$root/bcnc"
mkdir -p "$root/locales"
localedef -i de_DE -f UTF-8 "$root/locales/de_DE.UTF-8" || true
export LOCPATH="$root/locales"

echo "== the $arch build of every test, warnings as errors"
cmake -C "$source_dir/cmake/test-build.cmake" -S "$source_dir" -B "$root/test" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/debian-$arch-toolchain.cmake" \
    -DHOLELAYOUT_BENCHMARKS=OFF \
    -DHOLELAYOUT_RS274_DIR="$root/rs274" -DHOLELAYOUT_BCNC_DIR="$root/bcnc"
cmake --build "$root/test" -j "$jobs"

echo "== every test under qemu-user"
status=0
rm -f "$root/ctest.xml"
ctest --test-dir "$root/test" --output-on-failure -j "$jobs" --output-junit "$root/ctest.xml" ||
    status=$?

# The skipped tests and why: CTest's own summary names them only.
python3 - "$root/ctest.xml" <<'PYTHON'
import sys
import xml.etree.ElementTree as ElementTree

suite = ElementTree.parse(sys.argv[1]).getroot()
cases = suite.findall("testcase")
counts = {}
skipped = []
for case in cases:
    status = case.get("status", "run")
    counts[status] = counts.get(status, 0) + 1
    if case.find("skipped") is not None or status in ("disabled", "notrun"):
        output = case.findtext("system-out") or ""
        reasons = [line.strip() for line in output.splitlines()
                   if "Skipped" in line or "skip" in line.lower()]
        skipped.append((case.get("name"), reasons[-1] if reasons else status))
print("== {} tests: {}".format(len(cases), ", ".join(
    "{} {}".format(n, s) for s, n in sorted(counts.items()))))
for name, reason in skipped:
    print("   skipped: {}: {}".format(name, reason))
PYTHON
exit "$status"
