#!/bin/sh
# Every benchmark of a build, then dravik beside the pagers on a terminal.
#
#   sh bench/run.sh BUILD_DIR [compare_pagers.py options]
#
# The Google benchmarks (BUILD_DIR/bench/bench_*) print the median, mean
# and spread of five repetitions; the comparison prints medians of runs in
# which the programs take turns (see bench/README.md).
set -eu
BUILD=${1:?usage: run.sh BUILD_DIR [compare_pagers.py options]}
shift
HERE=$(cd "$(dirname "$0")" && pwd)

found=0
for program in "$BUILD"/bench/bench_* "$BUILD"/bench_*; do
    [ -x "$program" ] && [ -f "$program" ] || continue
    found=1
    echo "== $(basename "$program")"
    "$program" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
done
[ "$found" = 1 ] || echo "no bench_* programs in $BUILD (configure with -DDRAVIK_BENCH=ON)" >&2

echo "== dravik beside the pagers"
python3 "$HERE/compare_pagers.py" "$BUILD" "$@"
