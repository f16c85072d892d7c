#!/bin/sh
# Builds the fuzz targets with clang in BUILD_DIR and runs each for SECONDS
# (60 by default), starting from the seed corpus under fuzz/corpus/<target>.
# Inputs the fuzzer finds interesting are kept in BUILD_DIR/fuzz-corpus, so
# a second run goes on from where the first stopped; the seeds in the
# repository are never written.  Fails when any target crashes, leaks or
# breaks one of its checks; the input that did it is left in
# BUILD_DIR/fuzz-artifacts and its path printed.
#
#   sh fuzz/run_fuzzers.sh build-fuzz 60
set -eu
BUILD=${1:?usage: run_fuzzers.sh BUILD_DIR [SECONDS]}
SECONDS_EACH=${2:-60}
SOURCE=$(cd "$(dirname "$0")/.." && pwd)
TARGETS="help_file gz_stream page_model key_decoder source_parser safe_replace text_search"

CC=clang CXX=clang++ cmake -S "$SOURCE" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DDRAVIK_FUZZ=ON -DDRAVIK_TESTS=OFF -DDRAVIK_BENCH=OFF >/dev/null
# The whole tree, not only the targets: the viewer and dravikc must still
# link when their libraries carry the fuzzer's instrumentation.
cmake --build "$BUILD" -j"$(nproc)" >/dev/null

failed=""
mkdir -p "$BUILD/fuzz-artifacts"
for target in $TARGETS; do
    work="$BUILD/fuzz-corpus/$target"
    mkdir -p "$work"
    log="$BUILD/fuzz-artifacts/$target.log"
    echo "fuzz_$target: $SECONDS_EACH s"
    # rss_limit: a reader that trusts a claimed length would allocate it
    # here; the limit turns that into a reported fault.
    if ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$BUILD/fuzz/fuzz_$target" -max_total_time="$SECONDS_EACH" -rss_limit_mb=2048 \
            -timeout=10 -print_final_stats=0 \
            -artifact_prefix="$BUILD/fuzz-artifacts/$target-" \
            "$work" "$SOURCE/fuzz/corpus/$target" >"$log" 2>&1; then
        tail -n 1 "$log"
    else
        echo "fuzz_$target FAILED; see $log" >&2
        grep -E 'ERROR|SUMMARY|invariant broken|Test unit written' "$log" >&2 || tail -n 20 "$log" >&2
        failed="$failed $target"
    fi
done
if [ -n "$failed" ]; then
    echo "fuzz targets that failed:$failed" >&2
    exit 1
fi
echo "all fuzz targets ran $SECONDS_EACH s without a fault"
