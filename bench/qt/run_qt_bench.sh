#!/usr/bin/env bash
# Builds the Qt benchmarks in Release in BUILD_DIR, runs them on the
# offscreen platform and prints their ratios: painting the full hole table
# against one drawPoints call (CPU time, bench/bench_ratios.py), start-up to
# the first frame and peak memory against a bare Qt Widgets window
# (process_ratios.py).
#
#   bench/qt/run_qt_bench.sh BUILD_DIR [benchmark options...]
#
# Set STRICT=1 to exit with status 1 when a ratio misses its target.
set -euo pipefail

if [[ $# -lt 1 ]]; then
    echo "usage: $0 BUILD_DIR [benchmark options...]" >&2
    exit 2
fi
build_dir=$1
shift
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(cd "$here/../.." && pwd)

cmake -S "$source_dir" -B "$build_dir" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release \
    -DHOLELAYOUT_BENCHMARKS=ON \
    -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build_dir" --target holelayout_qt_bench

if [[ $# -eq 0 ]]; then
    # Repetitions in random order, so that a slow moment of the machine does
    # not fall on one side of a comparison.
    set -- --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true \
        --benchmark_min_time=0.1
fi

result="$build_dir/qt_bench.json"
QT_QPA_PLATFORM=offscreen "$build_dir/bench/qt/holelayout_qt_bench" \
    --benchmark_out="$result" --benchmark_out_format=json \
    --benchmark_display_aggregates_only=true "$@"
echo
strict=()
if [[ "${STRICT:-0}" == 1 ]]; then strict=(--strict); fi
status=0
python3 "$source_dir/bench/bench_ratios.py" "$result" "${strict[@]}" || status=1
python3 "$here/process_ratios.py" "$result" "${strict[@]}" || status=1
exit $status
