#!/usr/bin/env bash
# Builds the print benchmark in Release in BUILD_DIR, runs it and prints the
# ratio it declares (bench/bench_ratios.py).
#
#   bench/print/run_print_bench.sh BUILD_DIR [benchmark options...]
#
# Set STRICT=1 to exit with status 1 when the ratio misses its target.
set -euo pipefail

if [[ $# -lt 1 ]]; then
    echo "usage: $0 BUILD_DIR [benchmark options...]" >&2
    exit 2
fi
build_dir=$1
shift
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

cmake -S "$source_dir" -B "$build_dir" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release \
    -DHOLELAYOUT_BENCHMARKS=ON \
    -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build_dir" --target holelayout_print_bench

if [[ $# -eq 0 ]]; then
    # Repetitions in random order, so that a slow moment of the machine does
    # not fall on one side of the comparison; the ratio uses the fastest
    # repetition of each benchmark.
    set -- --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true \
        --benchmark_min_time=0.5
fi

result="$build_dir/print_bench.json"
"$build_dir/bench/print/holelayout_print_bench" --benchmark_out="$result" \
    --benchmark_out_format=json --benchmark_display_aggregates_only=true "$@" |
    grep -v -E "^holelayout.compare |_(mean|stddev|cv) "
echo
strict=()
if [[ "${STRICT:-0}" == 1 ]]; then strict=(--strict); fi
python3 "$source_dir/bench/bench_ratios.py" "$result" "${strict[@]}"
