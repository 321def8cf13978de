#!/usr/bin/env bash
# Builds the core benchmarks in Release in BUILD_DIR, runs them and prints the
# ratios they declare. Needs only cmake, ninja, a C++ compiler, Google
# Benchmark and python3; Qt and the tests are left out of the build.
#
#   bench/run_core_bench.sh BUILD_DIR [benchmark options...]
#
# Options after BUILD_DIR go to the benchmark executable and replace the
# defaults below, e.g. --benchmark_filter=nc/ --benchmark_repetitions=3.
# Set STRICT=1 to exit with status 1 when a ratio misses its target.
set -euo pipefail

if [[ $# -lt 1 ]]; then
    echo "usage: $0 BUILD_DIR [benchmark options...]" >&2
    exit 2
fi
build_dir=$1
shift
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

cmake -S "$source_dir" -B "$build_dir" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release \
    -DHOLELAYOUT_CORE_ONLY=ON \
    -DHOLELAYOUT_BENCHMARKS=ON \
    -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build_dir" --target holelayout_core_bench

if [[ $# -eq 0 ]]; then
    # Repetitions in random order, so that a slow moment of the machine does
    # not fall on one side of a comparison; the ratios use the fastest
    # repetition of each benchmark.
    set -- --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true \
        --benchmark_min_time=0.05
fi

result="$build_dir/core_bench.json"
"$build_dir/bench/holelayout_core_bench" --benchmark_out="$result" \
    --benchmark_out_format=json --benchmark_display_aggregates_only=true "$@" 2>&1 |
    grep -v -E "^holelayout.compare |_(mean|stddev|cv) "
echo
strict=()
if [[ "${STRICT:-0}" == 1 ]]; then strict=(--strict); fi
python3 "$source_dir/bench/bench_ratios.py" "$result" "${strict[@]}"
