#!/bin/sh
# Installs the Debian packages that the build, the tests, the package and
# the benchmarks need, when they are missing: directly as root, through sudo
# where there is one, and otherwise lists them and goes on (the build then
# says what it lacks).  Never fails by itself.
PACKAGES="build-essential cmake ninja-build pkg-config zlib1g-dev libgtest-dev libgmock-dev
libbenchmark-dev python3 tmux ncurses-bin ncurses-term less groff-base man-db file dpkg-dev
clang libclang-rt-14-dev make libre2-dev libncurses-dev xvfb xterm xdotool python3-pyte stterm
lintian mandoc"
# "install-packages.sh windows": the cross toolchain, Wine and what the
# Windows build needs besides (scripts/windows.sh), instead of the above.
if [ "${1:-}" = windows ]; then
    PACKAGES=$(cat "$(dirname "$0")/packages-windows.txt")
fi

command -v dpkg-query >/dev/null 2>&1 || exit 0  # not Debian: nothing to check with
missing=""
for package in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing="$missing $package"
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" = 0 ]; then
    as_root=""
elif command -v sudo >/dev/null 2>&1; then
    as_root="sudo"
    echo "dravik: installing with sudo:$missing" >&2
else
    echo "dravik: missing Debian packages:$missing" >&2
    echo "dravik: install them as root (apt-get install$missing); going on without them" >&2
    exit 0
fi
if ! { $as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
       $as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing; }
then
    echo "dravik: could not install:$missing; going on without them" >&2
fi
exit 0
