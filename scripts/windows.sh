#!/bin/sh
# Builds dravik for 64-bit Windows with mingw-w64 and makes the package:
# build-win/dist/dravik-<version>-win64/ with dravik.exe, dravikc.exe,
# dravik.dat, dravik.txt, README.txt and LICENSE.txt, and
# build-win/dravik-<version>-win64.zip of it.
# With --test, runs the unit tests and the end-to-end tests under Wine too,
# the last of them against the Linux build's viewer (in build/, or
# DRAVIK_BUILD), which it builds when it has to.
# Installs the Debian packages it needs first (as root).
#   sh scripts/windows.sh [--test]
set -e
cd "$(dirname "$0")/.."
sh scripts/install-packages.sh windows

BUILD=${WINDOWS_BUILD:-build-win}
JOBS=${JOBS:-$(nproc)}
mkdir -p "$BUILD"
# A private Wine prefix in the build directory, made once; dravikc.exe runs
# in it during the build (the manual) and the tests run in it after.
export WINEPREFIX="$PWD/$BUILD/wineprefix"
export WINEDEBUG=-all WINEARCH=win64 DISPLAY=
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# One wine server for the whole run instead of one per program started
# (one already running for this prefix is used as it is).
wineserver -p 2>/dev/null || true
# Wine's services start here, with nothing of the build's open (see
# tests/windows/wine-run.sh).
wineboot -i </dev/null >/dev/null 2>&1
trap 'wineserver -k 2>/dev/null || true' EXIT

# RE2 cross-compiled from Debian's source, once per build tree.
RE2_PREFIX=$(JOBS=$JOBS sh scripts/re2-windows.sh "$BUILD")
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRAVIK_WERROR=ON -DDRAVIK_BENCH=OFF -DDRAVIK_RE2_PREFIX="$RE2_PREFIX"
cmake --build "$BUILD" -j"$JOBS"
if [ "${1:-}" = --test ]; then
    # Under heavy parallel load Wine now and then fails to start a program
    # at all (the test ends with no output of its own); a second try tells
    # that apart from a test that really fails, which fails both times.
    ctest --test-dir "$BUILD" --output-on-failure -j"$JOBS" --repeat until-pass:2
fi

# The release as the programs say it ("0.7b"), set once in CMakeLists.txt.
version=$(sed -n 's/^DRAVIK_VERSION:INTERNAL=//p' "$BUILD/CMakeCache.txt")
[ -n "$version" ] || { echo "dravik: no DRAVIK_VERSION in $BUILD/CMakeCache.txt" >&2; exit 1; }
name="dravik-$version-win64"
dist="$BUILD/dist/$name"
rm -rf "$dist" "$BUILD/$name.zip"
mkdir -p "$dist"
cp "$BUILD/dravik.exe" "$BUILD/dravikc.exe" "$BUILD/dravik.dat" "$BUILD/dravik.txt" \
    "$BUILD/README.txt" "$BUILD/LICENSE.txt" "$dist/"
x86_64-w64-mingw32-strip "$dist/dravik.exe" "$dist/dravikc.exe"
(cd "$BUILD/dist" && zip -q -r -X "../$name.zip" "$name")
if [ "${1:-}" = --test ]; then
    # The packaged program, unpacked into a directory whose name has letters
    # outside every ANSI code page: only wide names find its files there.
    unpacked="$BUILD/unpacked/Ωmega ünïcode"
    rm -rf "$BUILD/unpacked"
    mkdir -p "$unpacked"
    (cd "$unpacked" && unzip -q "$OLDPWD/$BUILD/$name.zip")
    for file in README.txt LICENSE.txt; do
        [ -s "$unpacked/$name/$file" ] || { echo "the zip holds no $file" >&2; exit 1; }
    done
    bash tests/windows/dravik_wine_tmux.sh tests/windows/wine-run.sh "$WINEPREFIX" "$unpacked/$name"
    # The F1 screen, cell by cell against the Linux build's viewer (built
    # here when the Linux build tree lacks it) on the package's own files.
    linux_build=${DRAVIK_BUILD:-build}
    (DRAVIK_JOBS=$JOBS && . scripts/common.sh && sh scripts/install-packages.sh && configure && build dravik)
    python3 tests/windows/f1_screen_test.py "$linux_build/dravik" "$PWD/tests/windows/wine-run.sh" \
        "$WINEPREFIX" "$unpacked/$name"
fi
echo "$BUILD/$name.zip"
