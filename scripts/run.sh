#!/bin/sh
# Builds the viewer, the help compiler and the manual (nothing else), then
# starts the viewer on the manual that ships with it.  Installs the Debian
# packages the build needs first where it may.  Arguments go to dravik.
set -e
. "$(dirname "$0")/common.sh"
sh scripts/install-packages.sh
configure
build dravik dravikc manual
exec "$BUILD/dravik" "$@"
