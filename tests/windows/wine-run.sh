#!/bin/sh
# wine-run.sh PREFIX PROGRAM [ARGUMENTS]: runs a Windows program of the build
# under Wine, the emulator that CMake and CTest put before every .exe they
# start.  PREFIX is the build's private Wine prefix, made by
# scripts/windows.sh before anything runs in it.  Wine's own warnings and
# fixme lines are silenced, so test output stays the program's own.
export WINEPREFIX="$1"
shift
export WINEDEBUG=-all
export WINEARCH=win64
# No window of Wine's own may pop up on a machine with a display.
export DISPLAY=
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# The first program in a prefix starts Wine's services, which outlive it
# and keep the descriptors it was given: a pipe that CMake or CTest reads
# would then never end.  wineboot starts them (or finds them running, in a
# tenth of a second) with nothing of ours open.
wineboot </dev/null >/dev/null 2>&1
exec wine "$@"
