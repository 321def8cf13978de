#!/bin/bash
# Configures a clang build of the libFuzzer targets in a folder of your
# choice, builds them and runs each one for a bounded time, starting from the
# seeds in fuzz/corpus. Fails on the first crash, leak, sanitizer report or
# broken property; the input that caused it is left in FOLDER/artifacts.
#
# Usage: tools/test/run-fuzzers.sh FOLDER [SECONDS_PER_TARGET]   (default 30)
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 FOLDER [SECONDS_PER_TARGET]" >&2
    exit 2
fi
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$1"
build=$(cd "$1" && pwd)
seconds=${2:-30}

cmake -S "$source_dir" -B "$build" -G Ninja \
    -DCMAKE_CXX_COMPILER=clang++ \
    -DHOLELAYOUT_FUZZERS=ON \
    -DHOLELAYOUT_CORE_ONLY=ON \
    -DHOLELAYOUT_BENCHMARKS=OFF \
    -DBUILD_TESTING=OFF

targets=()
for source in "$source_dir"/fuzz/fuzz_*.cpp; do
    targets+=("$(basename "$source" .cpp)")
done
cmake --build "$build" --target "${targets[@]}"

# shellcheck source=SCRIPTDIR/leak-sanitizer.sh
source "$source_dir/tools/test/leak-sanitizer.sh"
export ASAN_OPTIONS="detect_leaks=$detect_leaks:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
for target in "${targets[@]}"; do
    corpus="$build/corpus/$target"        # what this run finds, kept between runs
    artifacts="$build/artifacts/$target/"
    mkdir -p "$corpus" "$artifacts"
    echo "== $target: ${seconds} s"
    if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$artifacts" \
        "$corpus" "$source_dir/fuzz/corpus/$target"; then
        echo "$target failed; the input is in $artifacts" >&2
        exit 1
    fi
done
echo "all fuzzers ran ${seconds} s without a failure"
