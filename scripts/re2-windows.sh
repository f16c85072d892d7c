#!/bin/sh
# Cross-compiles RE2 for the Windows build from Debian's source package of
# the version the Linux build links (libre2-dev), so that both run the same
# matcher.  The result is kept in the build tree and made only once:
#   sh scripts/re2-windows.sh BUILD_DIR      prints the install prefix
# The first time on a machine it adds the deb-src entry and updates apt's
# lists: as root, or through sudo where there is one.
set -e
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=${1:?usage: re2-windows.sh BUILD_DIR}
mkdir -p "$BUILD"
BUILD=$(cd "$BUILD" && pwd)
VERSION=20220601+dfsg-1
WORK="$BUILD/re2-$VERSION"
PREFIX="$WORK/install"
STAMP="$PREFIX/.built"
if [ -f "$STAMP" ] && [ "$(cat "$STAMP")" = "$VERSION" ]; then
    echo "$PREFIX"
    exit 0
fi

# A deb-src entry for the mirror the machine already uses, if it has none:
# every "deb" stanza of /etc/apt/sources.list.d/*.sources and every "deb"
# line of the .list files, with the type changed and nothing else.
SOURCES=/etc/apt/sources.list.d/dravik-deb-src.sources
as_root=""
[ "$(id -u)" = 0 ] || ! command -v sudo >/dev/null 2>&1 || as_root=sudo
if ! apt-get source --print-uris "re2=$VERSION" >/dev/null 2>&1; then
    {
        for file in /etc/apt/sources.list.d/*.sources; do
            [ -f "$file" ] && [ "$file" != "$SOURCES" ] || continue
            awk 'BEGIN { RS = ""; ORS = "\n\n" }
                 /(^|\n)Types:[^\n]*deb([ \n]|$)/ {
                     sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$file"
        done
        for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
            [ -f "$file" ] || continue
            sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$file" | while read -r line; do
                # One-line entries as stanzas, so that one file holds both kinds.
                set -- $line
                shift
                options=""
                case "$1" in \[*) options=$1; shift ;; esac
                uri=$1 suite=$2
                shift 2
                echo "Types: deb-src"
                echo "URIs: $uri"
                echo "Suites: $suite"
                echo "Components: $*"
                case "$options" in *signed-by=*)
                    echo "Signed-By: $(echo "$options" | sed 's/.*signed-by=\([^] ]*\).*/\1/')" ;;
                esac
                echo
            done
        done
    } | $as_root tee "$SOURCES" >/dev/null
    $as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
fi

rm -rf "$WORK"
mkdir -p "$WORK/download"
(cd "$WORK/download" && apt-get source --download-only "re2=$VERSION" >/dev/null 2>&1 ||
    apt-get source --download-only "re2=$VERSION")
# dpkg-source checks the tarballs against the .dsc, which apt checked
# against the archive's signed index; Debian's patches are applied.
dpkg-source -x "$WORK"/download/re2_*.dsc "$WORK/src" >"$WORK/unpack.log" 2>&1 ||
    { cat "$WORK/unpack.log" >&2; exit 1; }
# Debian's source leaves out the generated tables; they are made as its
# package build makes them (REBUILD_TABLES), from Debian's Unicode data.
(cd "$WORK/src" &&
    perl re2/make_perl_groups.pl >re2/perl_groups.cc &&
    python3 re2/make_unicode_casefold.py >re2/unicode_casefold.cc &&
    python3 re2/make_unicode_groups.py >re2/unicode_groups.cc)
cmake -S "$WORK/src" -B "$WORK/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DRE2_BUILD_TESTING=OFF -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" >"$WORK/configure.log" 2>&1 ||
    { cat "$WORK/configure.log" >&2; exit 1; }
cmake --build "$WORK/build" -j"${JOBS:-$(nproc)}" >"$WORK/build.log" 2>&1 ||
    { cat "$WORK/build.log" >&2; exit 1; }
cmake --install "$WORK/build" >/dev/null
echo "$VERSION" >"$STAMP"
echo "$PREFIX"
