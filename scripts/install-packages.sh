#!/bin/sh
# Installs the Debian packages that the build, the tests and the benchmarks
# need, when they are missing and we may install them (root).  With the
# argument "windows", those of the Windows build instead.
set -e
PACKAGES="build-essential make cmake ninja-build pkg-config zlib1g-dev libgtest-dev libgmock-dev
libbenchmark-dev python3 tmux ncurses-bin ncurses-term less clang libclang-rt-14-dev"
# "install-packages.sh windows": the cross toolchain, Wine and what the
# Windows build needs besides (scripts/windows.sh), instead of the above.
if [ "${1:-}" = windows ]; then
    PACKAGES=$(cat "$(dirname "$0")/packages-windows.txt")
fi

missing=""
for package in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing="$missing $package"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" != 0 ]; then
    echo "missing Debian packages:$missing (run as root to install them)" >&2
    exit 0
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends $missing
