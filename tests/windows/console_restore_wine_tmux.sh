#!/bin/bash
# The Windows console device gives the console back as the user had it on
# every way out: a normal stop, an exception that nothing caught, a crash.
# console_restore_probe.exe takes the console (80 x 50, its input mode, the
# cursor hidden, every cell written) and leaves in each of those ways, in
# one cmd.exe under Wine in a tmux pane; after each, the console's input
# mode, cursor, buffer and window (and, after a normal stop, the cursor's
# position) must be the ones it had before, and none of the probe's cells
# may be left on the screen.
#
# Usage: console_restore_wine_tmux.sh <wine prefix> <directory with console_restore_probe.exe>
set -u
prefix=$1
directory=$2
socket="dravik-restore-$$"
tmux=(tmux -L "$socket" -f /dev/null)
log="$directory/console_restore_states.txt"
failures=0
passes=0

cleanup() { "${tmux[@]}" kill-server >/dev/null 2>&1; }
trap cleanup EXIT
rm -f "$log"

probe=console_restore_probe.exe
states=console_restore_states.txt
steps="echo before the probe& $probe state $states& $probe normal& $probe state $states"
steps="$steps& $probe throw& $probe state $states& $probe crash& $probe state $states& echo probe finished"
# No debugger of Wine's own starts on the crash.
"${tmux[@]}" new-session -d -s restore -x 100 -y 40 -c "$directory" \
    "WINEPREFIX='$prefix' WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d' DISPLAY= TERM=xterm-256color wine cmd /c '$steps'"
"${tmux[@]}" set-option -t restore remain-on-exit on >/dev/null

for _ in $(seq 300); do
    "${tmux[@]}" capture-pane -p -t restore | grep -q 'probe finished' && break
    sleep 0.1
done
screen=$("${tmux[@]}" capture-pane -p -t restore)

mapfile -t lines < <(cat "$log" 2>/dev/null)
if [ "${#lines[@]}" -ne 4 ]; then
    failures=$((failures + 1))
    echo "FAIL: ${#lines[@]} states recorded, not 4"
else
    # $3: which fields of the state are compared; the cursor's position moves on
    # with the message that an exception or a crash prints.
    pass_or_fail() {
        local after=${lines[$1]} before=${lines[0]}
        if [ "$3" = "without the position" ]; then
            after=${after% cursor at *}
            before=${before% cursor at *}
        fi
        if [ "$after" = "$before" ]; then
            passes=$((passes + 1))
        else
            failures=$((failures + 1))
            echo "FAIL: after $2: '${lines[$1]}', before: '${lines[0]}'"
        fi
    }
    pass_or_fail 1 "a normal stop" "whole"
    pass_or_fail 2 "an uncaught exception" "without the position"
    pass_or_fail 3 "a crash" "without the position"
fi
if grep -q 'xxxxxxxxxx' <<<"$screen" || ! grep -q 'probe finished' <<<"$screen"; then
    failures=$((failures + 1))
    echo "FAIL: the screen is not the one the probe found"
    sed 's/^/    | /' <<<"$screen"
else
    passes=$((passes + 1))
fi

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
