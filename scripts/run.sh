#!/bin/sh
# Builds dravik and starts it on the manual that ships with it; installs the
# Debian packages the build needs first (as root).  Arguments go to dravik.
set -e
cd "$(dirname "$0")/.."
sh scripts/install-packages.sh
exec make run ARGS="$*"
