#!/bin/bash
# Builds the Qt-free core and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer in a folder of your choice and runs every test
# that CTest finds there; any sanitizer report fails the run.
#
# Usage: tools/run-sanitized-core-tests.sh FOLDER [EXTRA CMAKE ARGUMENTS...]
# e.g.   tools/run-sanitized-core-tests.sh /tmp/asan -DHOLELAYOUT_RS274_DIR=/tmp/rs274
set -euo pipefail

if [ $# -lt 1 ]; then
    echo "usage: $0 FOLDER [EXTRA CMAKE ARGUMENTS...]" >&2
    exit 2
fi
source_dir=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
build=$(cd "$1" && pwd)
shift

cmake -S "$source_dir" -B "$build" -G Ninja \
    -DHOLELAYOUT_CORE_ONLY=ON \
    -DHOLELAYOUT_BENCHMARKS=OFF \
    -DCMAKE_BUILD_TYPE=Debug \
    "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer" \
    "$@"
cmake --build "$build"

export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
