#!/bin/bash
# Builds the Qt-free core and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer in a folder of your choice and runs every test
# that CTest finds there; any sanitizer report fails the run.
#
# Usage: tools/test/run-sanitized-core-tests.sh FOLDER [EXTRA CMAKE ARGUMENTS...]
# e.g.   tools/test/run-sanitized-core-tests.sh /tmp/asan -DHOLELAYOUT_RS274_DIR=/tmp/rs274
set -euo pipefail

if [ $# -lt 1 ]; then
    echo "usage: $0 FOLDER [EXTRA CMAKE ARGUMENTS...]" >&2
    exit 2
fi
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$1"
build=$(cd "$1" && pwd)
shift

# shellcheck source=SCRIPTDIR/leak-sanitizer.sh
source "$source_dir/tools/test/leak-sanitizer.sh"
export ASAN_OPTIONS="detect_leaks=$detect_leaks:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

cmake -S "$source_dir" -B "$build" -G Ninja \
    -DHOLELAYOUT_CORE_ONLY=ON \
    -DHOLELAYOUT_BENCHMARKS=OFF \
    -DCMAKE_BUILD_TYPE=Debug \
    "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer" \
    "$@"
cmake --build "$build"

# Under the emulator the two full-table interpreter cases, the emulated
# rs274 reading 5001 holes from an instrumented test, take longer than their
# 120 s: they are left out here, and said so; the uninstrumented suite runs
# them.
exclude=()
if [ "${HOLELAYOUT_EMULATED:-}" = qemu-user ]; then
    exclude=(-E 'Rs274Interpreter\..*/Run[0-9]FullTable')
    echo "== skipped under qemu-user: the sanitized full-table rs274 cases, slower than their time limit there"
fi
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "${exclude[@]}"
