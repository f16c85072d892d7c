#!/bin/bash
# dravik.exe end to end under Wine, in a tmux pane of a private server: it
# refuses a redirected console, prints its version for win32, echoes an
# invalid option as typed, draws the contents page with its frame and
# glyphs, follows a link with Tab and Enter, goes back with Backspace, shows
# its help text on F1, and after Alt+X and Enter on Yes leaves with status
# 0.  Then it saves a page named in code page 437 from a folder beyond
# ASCII and refuses names Windows cannot hold.
#
# Wine's console in a tmux pane delivers neither mouse nor resize records,
# so those are tested through the translation functions (console_keys_test,
# console_size_test) and not here.
#
# Usage: dravik_wine_tmux.sh <wine-run.sh> <wine prefix> <directory with dravik.exe, dravik.dat, dravik.txt>
set -u
wine_run=$1
prefix=$2
directory=$3
socket="dravik-wine-$$"
tmux=(tmux -L "$socket" -f /dev/null)
failures=0
passes=0

cleanup() { "${tmux[@]}" kill-server >/dev/null 2>&1; }
trap cleanup EXIT

run() { "$wine_run" "$prefix" "$directory/dravik.exe" "$@"; }
# The session the helpers look at and type into.
pane=viewer
screen() { "${tmux[@]}" capture-pane -p -t "$pane"; }
keys() { "${tmux[@]}" send-keys -t "$pane" "$@"; }

pass() { passes=$((passes + 1)); }
fail() {
    failures=$((failures + 1))
    echo "FAIL: $1"
    screen 2>/dev/null | sed 's/^/    | /'
}

# Polls the pane until the extended regular expression matches; Wine takes
# a few seconds to start, so the first wait is long.
wait_for() {
    local pattern=$1 what=$2 tries=${3:-100}
    for _ in $(seq "$tries"); do
        if screen | grep -Eq -- "$pattern"; then pass; return 0; fi
        sleep 0.1
    done
    fail "never shown: $what"
    return 1
}

# --- Outside a console: a one-line reason and status 1 --------------------
output=$(run </dev/null 2>&1)
status=$?
output=$(printf '%s' "$output" | tr -d '\r')
if [ "$status" -eq 1 ] && [ "$output" = "dravik: standard input and output must be a console" ]; then
    pass
else
    fail "without a console: status $status, output '$output'"
fi

output=$(run /version | tr -d '\r' | head -1)
if [ "$output" = "dravik - Version v0.7b for win32" ]; then pass; else fail "version line '$output'"; fi

# An invalid option is echoed with the letters it was typed with, into a
# pipe (UTF-8) and onto a console, whatever its code page.
output=$(run /Ωmega | tr -d '\r' | head -1)
if [ "$output" = "Invalid option '/Ωmega'" ]; then pass; else fail "piped invalid option '$output'"; fi

# --- In a console ----------------------------------------------------------
pane=options
"${tmux[@]}" new-session -d -s options -x 90 -y 10 \
    "WINEPREFIX='$prefix' WINEDEBUG=-all DISPLAY= wine '$directory/dravik.exe' /Ωmega; sleep 60"
wait_for "^Invalid option '/Ωmega'\$" "the invalid option echoed on the console" 300
"${tmux[@]}" kill-session -t options
pane=viewer

"${tmux[@]}" new-session -d -s viewer -x 90 -y 55 \
    "WINEPREFIX='$prefix' WINEDEBUG=-all DISPLAY= TERM=xterm-256color wine '$directory/dravik.exe'"
"${tmux[@]}" set-option -t viewer remain-on-exit on >/dev/null

# The frame's corners and title, the scroll bar's arrows and track: every
# one a code page 437 glyph drawn as its character.
wait_for '^┌─+ Zandrelic Manual ─+.*┐$' "the frame's top border with its title" 300 || { echo "$failures failed"; exit 1; }
wait_for '^│ +Zandrelic Manual +↑$' "the contents page heading beside the up arrow"
wait_for '^│.*░$' "the scroll bar's track"
wait_for '↓$' "the scroll bar's down arrow"
wait_for '^└─+┘$|^ +dravik v0\.7b' "the bottom of the frame"

keys Tab
sleep 0.5
keys Enter
wait_for '^│What dravik is' "the first link's page after Tab and Enter"

keys BSpace
wait_for '^│ +Zandrelic Manual +↑$' "the contents again after Backspace"

keys F1
wait_for 'dravik - keys and mouse' "the help text after F1"
wait_for '│ +Ctrl\+Break +leave at once' "the Windows lines of the help text (manual/dravik-windows.txt)"

keys M-x
wait_for 'Are you sure you want to exit dravik\?' "the exit question after Alt+X"
keys Enter
for _ in $(seq 100); do
    [ "$("${tmux[@]}" display-message -p -t viewer '#{pane_dead}')" = 1 ] && break
    sleep 0.1
done
status=$("${tmux[@]}" display-message -p -t viewer '#{pane_dead_status}')
if [ "$status" = 0 ]; then pass; else fail "after Yes: status '$status', not 0"; fi

# --- Saving from a folder beyond ASCII ---------------------------------------
# A manual whose page name holds a code page 437 letter (ñ, 0xA4), opened
# from a working directory whose name holds a letter code page 437 has (ë)
# and one it has not (ő): the field shows the folder as "Zoë ?", the file
# written is the one shown, named in full, and a name Windows cannot hold
# is refused with nothing written.
scratch=$(mktemp -d)
trap 'cleanup; rm -rf "$scratch"' EXIT
mkdir -p "$scratch/viewer" "$scratch/cwd Zoë ő"
cp "$directory/dravik.exe" "$directory/dravik.txt" "$scratch/viewer/"
printf '@page DocToc\n[[Año nuevo|A new year]]\n@page Año nuevo\nfeliz\n' >"$scratch/fixture.dvs"
"$wine_run" "$prefix" "$directory/dravikc.exe" build "$scratch/fixture.dvs" -o "$scratch/viewer/dravik.dat" >/dev/null
pane=saving
"${tmux[@]}" new-session -d -s saving -x 90 -y 55 \
    "cd '$scratch/cwd Zoë ő' && WINEPREFIX='$prefix' WINEDEBUG=-all DISPLAY= TERM=xterm-256color wine '$scratch/viewer/dravik.exe'"
wait_for 'A new year' "the fixture's contents" 300
keys Tab
sleep 0.5
keys Enter
wait_for '^│feliz' "the page 'Año nuevo'"
keys C-w
wait_for 'Zoë \?\\Año nuevo\.txt' "the folder and the page name in the save field"
keys Enter
for _ in $(seq 50); do [ -e "$scratch/cwd Zoë ő/Año nuevo.txt" ] && break; sleep 0.1; done
written=$(cd "$scratch/cwd Zoë ő" && ls)
if [ "$written" = "Año nuevo.txt" ] && grep -q feliz "$scratch/cwd Zoë ő/Año nuevo.txt"; then
    pass
else
    fail "the save from 'cwd Zoë ő' wrote '$written'"
fi
for name in 'notes:v1.txt' 'NUL.txt'; do
    keys C-w
    wait_for 'Save topic as text' "the save field for '$name'"
    "${tmux[@]}" send-keys -t saving -N 300 BSpace
    "${tmux[@]}" send-keys -t saving -l "$name"
    keys Enter
    wait_for "'$name' is not a valid file name" "the refusal of '$name'"
    keys Enter
    sleep 0.3
done
written=$(cd "$scratch/cwd Zoë ő" && ls)
if [ "$written" = "Año nuevo.txt" ]; then pass; else fail "refused names wrote '$written'"; fi
keys C-x

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
