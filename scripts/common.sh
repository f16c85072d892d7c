# Shared by run.sh and test.sh (sourced): where the build goes and how it is
# configured and built.  DRAVIK_BUILD names the build directory (build),
# DRAVIK_CMAKE_ARGS adds configure options, DRAVIK_JOBS the parallel jobs.
cd "$(dirname "$0")/.."
BUILD=${DRAVIK_BUILD:-build}
JOBS=${DRAVIK_JOBS:-$(nproc 2>/dev/null || echo 4)}
# Called from make, a Makefile build would print every directory it enters.
unset MAKEFLAGS MFLAGS MAKELEVEL

configure() {
    if [ ! -f "$BUILD/CMakeCache.txt" ]; then
        generator=""
        command -v ninja >/dev/null 2>&1 && generator="-G Ninja"
        # shellcheck disable=SC2086
        cmake -S . -B "$BUILD" $generator -DCMAKE_BUILD_TYPE=RelWithDebInfo $DRAVIK_CMAKE_ARGS ||
            { echo "dravik: configuring $BUILD failed (see above)" >&2; exit 1; }
    elif [ -n "$DRAVIK_CMAKE_ARGS" ]; then
        # shellcheck disable=SC2086
        cmake -S . -B "$BUILD" $DRAVIK_CMAKE_ARGS >/dev/null ||
            { echo "dravik: configuring $BUILD failed" >&2; exit 1; }
    fi
}

# build [TARGET...]: every target when none is named.
build() {
    targets=""
    [ $# -gt 0 ] && targets="--target $*"
    quiet=""
    grep -q '^CMAKE_GENERATOR:INTERNAL=Unix Makefiles' "$BUILD/CMakeCache.txt" && quiet="-- --no-print-directory"
    # shellcheck disable=SC2086
    cmake --build "$BUILD" -j"$JOBS" $targets $quiet ||
        { echo "dravik: the build failed (see above)" >&2; exit 1; }
}
