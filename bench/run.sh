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

# Real text for the benchmarks that take it: the machine's info manuals as a
# help file (DocToc a page of 5 MB), as one page of 50 MB and as they are.
REAL=$(mktemp -d "${TMPDIR:-/tmp}/dravik-real-XXXXXX")
trap 'rm -rf "$REAL"' EXIT
if python3 "$HERE/info_to_help.py" --repeat-bytes 5000000 -o "$REAL/scroll.page" &&
    "$BUILD/dravikc" build --no-check "$REAL/scroll.page" -o "$REAL/scroll.dat" &&
    python3 "$HERE/info_to_help.py" --repeat-bytes 50000000 -o "$REAL/big.page" &&
    "$BUILD/dravikc" build --no-check "$REAL/big.page" -o "$REAL/big.dat" &&
    "$BUILD/dravikc" cat "$REAL/big.dat" DocToc > "$REAL/big.txt"; then
    export DRAVIK_REAL_TEXT="$REAL/scroll.dat" DRAVIK_REAL_PAGE="$REAL/big.txt"
    # The manuals as they are, a page a node, for the whole-manual searches.
    python3 "$HERE/info_to_help.py" -o "$REAL/manual.page" &&
        "$BUILD/dravikc" build --no-check "$REAL/manual.page" -o "$REAL/manual.dat" &&
        export DRAVIK_REAL_MANUAL="$REAL/manual.dat"
else
    echo "no real text (no info manuals under /usr/share/info?): the real-text benchmarks are skipped" >&2
fi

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
