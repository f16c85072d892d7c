#!/bin/sh
# Builds everything and runs every test; installs the Debian packages the
# build and the tests need first (as root).
set -e
cd "$(dirname "$0")/.."
sh scripts/install-packages.sh
exec make test
