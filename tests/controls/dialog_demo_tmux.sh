#!/usr/bin/env bash
# Runs dialog_demo in a private tmux server, answers the exit question with
# Tab and Enter, types into the input box and clicks its OK button with an
# SGR mouse report, closes the notice with Enter, and checks what the demo
# gave back.
set -u
demo="$1"
socket="dravik-dialogs-$$"
work="$(mktemp -d)"
tmux_() { tmux -L "$socket" -f /dev/null "$@"; }
pane_() { python3 "$(dirname "$0")/../tmux_helper.py" "$socket" demo "$@"; }
cleanup() {
    tmux_ kill-server 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    echo "--- pane ---"
    tmux_ capture-pane -p -t demo 2>/dev/null
    exit 1
}

# Polls the pane until it shows the text, for at most 10 seconds.
wait_for() { pane_ wait-for --timeout 10 -- "$1" || fail "the pane never showed '$1'"; }

# A left click on the 0-based cell (column, row), as a terminal reports it.
click() { pane_ click "$1" "$2"; }

tmux_ new-session -d -s demo -x 80 -y 50 "TERM=xterm-256color '$demo' '$work/result'; sleep 30" ||
    fail "tmux would not start"

wait_for "Are you sure you want to exit dravik?"
wait_for "Yes"
tmux_ send-keys -t demo Tab
sleep 0.1
tmux_ send-keys -t demo Enter

wait_for "Save topic as text - Enter file name:"
wait_for "DocToc.txt"
tmux_ send-keys -t demo -l "x"
wait_for "DocToc.txtx"
# On 80 columns the OK button covers columns 26 to 35 of row 14.
click 30 14

wait_for "question 2"
wait_for "name DocToc.txtx"
tmux_ send-keys -t demo Enter

for _ in $(seq 1 200); do
    [ -s "$work/result" ] && break
    sleep 0.05
done
[ -s "$work/result" ] || fail "the demo wrote no result"
expected=$'question 2\ninput 1\nname DocToc.txtx'
actual="$(cat "$work/result")"
[ "$actual" = "$expected" ] || fail "result was: $actual"
echo "dialog demo answered Tab, Enter, typing and a click"
