#!/bin/bash
# The terminal device end to end, in a tmux pane of a private server: the
# probe draws its frame, gets keys and mouse reports, is resized, suspended
# and resumed, and leaves the pane as the shell had it, after "q" and after
# SIGTERM.  Usage: tmux_end_to_end.sh <terminal_probe>
set -u
probe=$1
work=$(mktemp -d)
socket="dravik-probe-$$"
tmux=(tmux -L "$socket" -f /dev/null)
failures=0
passes=0

# One helper for every wait, started once: it polls the pane for each
# request sent down its input and answers 0 (shown) or 1 (never shown).
coproc HELPER { exec python3 "$(dirname "$0")/../tmux_helper.py" "$socket" probe serve; }
helper_in=${HELPER[1]}
helper_out=${HELPER[0]}

cleanup() {
    exec {helper_in}>&-
    "${tmux[@]}" kill-server >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT

screen() { "${tmux[@]}" capture-pane -p -t probe; }
colours() { "${tmux[@]}" capture-pane -p -e -t probe; }
pane_flag() { "${tmux[@]}" display-message -p -t probe "#{$1}"; }
keys() { "${tmux[@]}" send-keys -t probe "$@"; }
# Waits until a line of the pane matches the regular expression, for
# $2 seconds at most.
pane_shows() {
    local answer
    printf 'wait-for\t1\t%s\t%s\n' "$2" "$1" >&"$helper_in"
    read -r answer <&"$helper_out" && [ "$answer" = 0 ]
}

pass() { passes=$((passes + 1)); }
fail() {
    failures=$((failures + 1))
    echo "FAIL: $1"
    screen | sed 's/^/    | /'
}

# Polls the pane until the regular expression matches a line (4 s at most).
wait_for() {
    local pattern=$1 what=${2:-$1}
    if pane_shows "$pattern" 4; then pass; return 0; fi
    fail "never shown: $what"
    return 1
}

expect_absent() {
    if screen | grep -Eq -- "$1"; then fail "still shown: $1"; else pass; fi
}

expect_flag() {
    local value
    value=$(pane_flag "$1")
    if [ "$value" = "$2" ]; then pass; else fail "#{$1} is $value, not $2"; fi
}

# --- Outside a terminal: a one-line reason and status 1 -------------------
output=$("$probe" </dev/null 2>&1)
status=$?
if [ $status -eq 1 ] && [ "$output" = "dravik: standard input and output must be a terminal" ]; then
    pass
else
    fail "without a terminal: status $status, output '$output'"
fi

# --- A shell in a fixed-size pane ------------------------------------------
# It keeps no history file: one written as the server hangs it up would
# race the removal of $work.
"${tmux[@]}" -u new-session -d -s probe -x 80 -y 24 \
    "env -i HOME=$work HISTFILE=/dev/null PATH=/usr/bin:/bin TERM=tmux-256color LANG=C.UTF-8 PS1='shell> ' bash --norc --noprofile"
wait_for '^shell>' "the shell prompt"
keys "stty -g > $work/modes-before; echo shell-text-marker" Enter
wait_for '^shell-text-marker' "the shell's own text"

keys "$probe --pid-file $work/pid 2>>$work/stderr" Enter
wait_for 'dravik probe' "the probe's frame"

# --- The frame: CP437 box glyphs, control-byte glyphs, colours -------------
wait_for '^╔═{30}╗' "the top of the double box"
wait_for '^║ dravik probe ☺♥⌂é +║' "glyphs of bytes 1, 3, 127 and 130"
wait_for '^╚═{30}╝' "the bottom of the box"
wait_for 'size 80x24' "the size"
if colours | grep -q $'\e\\[97m\e\\[44m╔' && colours | grep -q $'\e\\[41mRED' &&
   colours | grep -q $'\e\\[30m\e\\[107mHI'; then
    pass
else
    fail "colours: white on blue, red background, black on bright white"
    colours | head -5 | cat -v
fi
expect_flag alternate_on 1
expect_flag mouse_sgr_flag 1
expect_flag mouse_button_flag 1

# --- Keys as tmux sends them, and raw bytes --------------------------------
keys Up F1 C-Left M-x Home End PPage NPage DC BTab
for expected in "key 255 72" "key 255 59" "key 255 115" "key 255 45" "key 255 71" \
                "key 255 79" "key 255 73" "key 255 81" "key 255 83" "key 255 15"; do
    wait_for "^$expected\$"
done
keys -H 1b 5b 31 3b 35 43            # ESC [ 1 ; 5 C: Ctrl+Right
wait_for '^key 255 116$'
keys -H 1b 5b 39 39 7e 6b            # an unknown sequence, then k
wait_for '^key 107$'
expect_absent '^key (57|91|126)$'
keys -l 'é'
wait_for '^key 130$' "é as CP437 130"
keys Escape
wait_for '^key 27$' "a lone Esc"
# A lone Esc while the program works without waiting (a long scan looks
# for it between steps): it is still read, and still a key of its own.
keys b
sleep 0.3
keys Escape
wait_for '^busy ended by Esc$' "Esc read while busy"

# --- Mouse: SGR press and release in one burst, the wheel ------------------
keys -H 1b 5b 3c 30 3b 31 31 3b 34 4d 1b 5b 3c 30 3b 31 31 3b 34 6d
wait_for '^mouse 10 3 0 1$' "the press at column 10, row 3"
wait_for '^mouse 10 3 0 0$' "the release"
keys -H 1b 5b 3c 36 34 3b 32 3b 32 4d 1b 5b 3c 36 34 3b 32 3b 32 4d
wait_for '^mouse 1 1 2 0$' "two wheel notches"

# --- Ctrl+Z gives the terminal back; fg takes it again and repaints --------
keys C-z
wait_for 'Stopped' "the shell's job notice"
wait_for '^shell-text-marker' "the shell's text while stopped"
expect_flag alternate_on 0
expect_flag mouse_any_flag 0
keys "fg" Enter
wait_for 'repaint=1' "the repaint after resuming"
wait_for '^╔═{30}╗' "the frame drawn again"
expect_flag alternate_on 1
expect_flag mouse_sgr_flag 1

# --- SIGTSTP from outside: the same as Ctrl+Z --------------------------------
kill -TSTP "$(cat "$work/pid")"
wait_for 'Stopped' "the job notice after SIGTSTP"
expect_flag alternate_on 0
keys "fg" Enter
wait_for 'repaint=2' "the repaint after the second resume"

# --- Resize ------------------------------------------------------------------
"${tmux[@]}" resize-window -t probe -x 100 -y 30
wait_for 'size 100x30' "the new size"
wait_for 'resized=1' "the resize event"
wait_for '^╚═{30}╝' "the frame at the new size"

# --- q: the pane is the shell's again, modes and all ---------------------------
keys q
wait_for '^shell-text-marker' "the shell's text after the probe"
expect_absent 'dravik probe|╔|^key '
expect_flag alternate_on 0
expect_flag mouse_any_flag 0
expect_flag cursor_flag 1
keys "stty -g > $work/modes-after" Enter
for _ in $(seq 40); do [ -s "$work/modes-after" ] && break; sleep 0.05; done
if cmp -s "$work/modes-before" "$work/modes-after"; then pass; else fail "terminal modes differ after the probe"; fi

# --- A locale without UTF-8: ASCII and VT100 line drawing, bytes as keys ----
keys clear Enter "LANG=C $probe 2>>$work/stderr" Enter
wait_for '^x dravik probe o\*\^e +x$' "the ASCII stand-ins"
# capture-pane -e shows the line-drawing set as SO ... SI.
if colours | grep -q $'\x0elq\\{30\\}k'; then pass; else fail "the box in VT100 line drawing"; fi
keys -H e9 c3
wait_for '^key 233$' "a meta byte as a key of its own"
wait_for '^key 195$' "a lead byte as a key of its own"
keys q
wait_for '^shell>' "the shell after the ASCII run"

# --- SIGTERM: the same restore ---------------------------------------------
rm -f "$work/pid"
keys clear Enter "echo second-marker; $probe --pid-file $work/pid 2>>$work/stderr" Enter
wait_for 'dravik probe' "the probe's frame, second run"
kill -TERM "$(cat "$work/pid")"
wait_for '^second-marker' "the shell's text after SIGTERM"
expect_absent 'dravik probe|╔'
expect_flag alternate_on 0
expect_flag mouse_any_flag 0
keys "stty -g > $work/modes-after-term" Enter
for _ in $(seq 40); do [ -s "$work/modes-after-term" ] && break; sleep 0.05; done
if cmp -s "$work/modes-before" "$work/modes-after-term"; then pass; else fail "terminal modes differ after SIGTERM"; fi
# The tab stop the frame writer set is gone: TAB stops every eight columns.
# (Checked here, where no resize came between: tmux resets tab stops when a
# pane's width changes.)
keys "printf '\\tb|\\n'" Enter
wait_for '^ {8}b\|$' "the shell's tab stops as they were"

# --- The terminal goes away: the probe ends, with SIGHUP or without ---------
gone() {
    local pid=$1 what=$2
    for _ in $(seq 80); do
        if ! kill -0 "$pid" 2>/dev/null; then pass; return; fi
        sleep 0.05
    done
    fail "the probe still runs after the pane closed: $what"
    kill -KILL "$pid" 2>/dev/null
}
for launch in "exec $probe --pid-file $work/pid 2>>$work/stderr" \
              "trap '' HUP; exec $probe --pid-file $work/pid 2>>$work/stderr"; do
    rm -f "$work/pid"
    "${tmux[@]}" new-window -d -t probe -n gone "env -i PATH=/usr/bin:/bin TERM=tmux-256color LANG=C.UTF-8 bash -c \"$launch\""
    for _ in $(seq 80); do [ -s "$work/pid" ] && break; sleep 0.05; done
    pid=$(cat "$work/pid")
    sleep 0.2
    "${tmux[@]}" kill-window -t probe:gone
    gone "$pid" "$launch"
done

# Nothing on standard error: no sanitizer report, no leak.
if [ -s "$work/stderr" ]; then fail "the probe wrote to standard error:"; cat "$work/stderr"; else pass; fi

echo "tmux end to end: $passes passed, $failures failed"
[ $failures -eq 0 ]
