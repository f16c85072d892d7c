#!/usr/bin/env python3
"""The searches' keys and colours in a real terminal (a tmux pane): the current
match drawn apart from the others, in colour and under /bw; the line
editing of the find bar, the Alt+S box and the topic finder; the bar and the
box opening with the last text, selected, and Up walking the texts before;
"not found" said in the bar, which stays open; F3 and Shift+F3 saying in the
bottom row that the text is missing or that the search wrapped; the topic
finder finding titles and anchors."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

BINARY, COMPILER = (os.path.realpath(p) for p in sys.argv[1:3])
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from tmux_helper import TmuxPane, wait_until  # noqa: E402

ROWS = 30
SOURCE = "\n".join(
    ["@page DocToc", "Contents", "[[Loops|Loops page]] and [[Other]]", "the end"]
    + ["@page Loops", "Loops"] + [f"filler {n}" for n in range(40)]
    + ["a quixotic loop here"] + [f"more {n}" for n in range(10)] + ["second quixotic line"]
    + [f"tail {n}" for n in range(40)]
    + ["@page Other", "Other page", "nothing to find"]
    + ["@page Bar", "The scroll bar and the wheel"] + [f"bar {n}" for n in range(60)] + ["{#deep}deep anchor here"]
    + [f"after {n}" for n in range(40)]
) + "\n"


def keys(pane, *names):
    for name in names:
        pane.keys(name)
        time.sleep(0.05)


def typed(pane, text):
    for c in text:
        keys(pane, "Space" if c == " " else c)


def cursor(pane):
    x, y = pane.tmux("display", "-p", "-t", pane.session, "#{cursor_x} #{cursor_y}").split()
    return int(x), int(y)


def expect(pane, condition, what):
    if wait_until(condition) is not True:
        raise AssertionError(f"{what}\n--- pane ---\n{pane.screen()}")


def bottom(pane):
    return pane.screen().splitlines()[ROWS - 1].ljust(80)


def bar_shows(pane, text):
    """The find bar's field (columns 8 to 52 on 80) holds `text` and blanks."""
    expect(pane, lambda: bottom(pane)[2:8] == "Find: " and bottom(pane)[8:53].rstrip() == text.rstrip(),
           f"the bar does not hold {text!r}")


def field_row(pane, below, rows):
    """The text `rows` rows under the one that shows `below` (a dialog's field
    under its prompt or title), without the frame."""
    lines = pane.screen().splitlines()
    for number, line in enumerate(lines):
        if below in line:
            return lines[number + rows][6:-6].strip()
    return None


def field_shows(pane, below, rows, text):
    expect(pane, lambda: field_row(pane, below, rows) == text, f"the field under {below!r} does not hold {text!r}")


CURRENT = "\x1b[30m\x1b[103m"  # black on bright yellow
OTHER = "\x1b[30m\x1b[46m"  # black on cyan
CURRENT_BW = "\x1b[30m\x1b[47m"  # reverse video of light grey on black
OTHER_BW = "\x1b[97m"  # bright white


def match_colours(pane, line_text):
    for line in pane.screen(escapes=True).splitlines():
        plain = re.sub(r"\x1b\[[0-9;]*m", "", line)
        if line_text in plain:
            return line
    return ""


def expect_match(pane, line_text, colours):
    """The row that shows `line_text` draws its "quixotic" in `colours`."""
    expect(pane, lambda: colours + "quixotic" in match_colours(pane, line_text),
           f"{line_text!r}: \"quixotic\" is not drawn in {colours!r}: {match_colours(pane, line_text)!r}")


def open_loops(pane, command):
    """The viewer started in the pane, on the page Loops."""
    pane.start(f"{command}; echo EXIT=$?; sleep 60", columns=80, rows=ROWS)
    pane.wait_for("Loops page")
    keys(pane, "Tab", "Enter")
    pane.wait_for("filler 0")


def main():
    with tempfile.TemporaryDirectory() as tmp:
        shutil.copy(BINARY, os.path.join(tmp, "dravik"))
        source = os.path.join(tmp, "manual.dvs")
        with open(source, "w") as f:
            f.write(SOURCE)
        subprocess.run([COMPILER, "build", "--no-check", source, "-o", os.path.join(tmp, "dravik.dat")], check=True)
        with TmuxPane("findkeys") as pane:
            open_loops(pane, f"{tmp}/dravik")

            # Line editing in the find bar; Ctrl+Left is a word, not Back.
            keys(pane, "C-s")
            typed(pane, "filler 12")
            bar_shows(pane, "filler 12")
            keys(pane, "C-w")
            bar_shows(pane, "filler ")
            keys(pane, "3", "C-a", "C-k")
            bar_shows(pane, "")
            typed(pane, "one quixotic")
            keys(pane, "C-Left")
            expect(pane, lambda: cursor(pane) == (12, ROWS - 1), "Ctrl+Left: not at the word's start")
            keys(pane, "C-u")
            bar_shows(pane, "quixotic")
            keys(pane, "C-e", "C-Left", "C-Right")
            expect(pane, lambda: cursor(pane) == (16, ROWS - 1), "Ctrl+Right: not at the word's end")
            if "Loops page" in pane.screen():
                raise AssertionError(f"Ctrl+Left left the page\n{pane.screen()}")

            # The current match black on yellow, the others black on cyan,
            # after F3 and after Enter.
            expect_match(pane, "a quixotic loop", CURRENT)
            keys(pane, "F3")
            expect_match(pane, "second quixotic", CURRENT)
            expect_match(pane, "a quixotic loop", OTHER)
            keys(pane, "Enter")
            pane.wait_for("F1=Help")
            expect_match(pane, "second quixotic", CURRENT)

            # The bar opens with the last text, selected: typing replaces it.
            keys(pane, "C-s")
            bar_shows(pane, "quixotic")
            typed(pane, "second")
            bar_shows(pane, "second")
            keys(pane, "Enter")
            pane.wait_for("second quixotic line")
            keys(pane, "C-s", "Up")
            bar_shows(pane, "quixotic")
            keys(pane, "Down")
            bar_shows(pane, "second")

            # A text the page lacks: said in the bar, which stays open with it.
            keys(pane, "C-e")
            typed(pane, "zz")
            keys(pane, "Enter")
            expect(pane, lambda: "not found" in bottom(pane), "the bar does not say \"not found\"")
            bar_shows(pane, "secondzz")
            keys(pane, "Escape")
            pane.wait_for("F1=Help")

            # F3 onto the one match again: the search wrapped; a few seconds on
            # the footer is back.
            keys(pane, "F3")
            expect(pane, lambda: "Search wrapped to the top" in bottom(pane), "F3 did not say it wrapped")
            keys(pane, "S-F3")
            expect(pane, lambda: "Search wrapped to the end" in bottom(pane), "Shift+F3 did not say it wrapped")
            expect(pane, lambda: wait_until(lambda: "F1=Help" in bottom(pane), timeout=8.0), "the notice stays")
            keys(pane, "BSpace")
            pane.wait_for("Contents")
            keys(pane, "F3")
            expect(pane, lambda: "Text not found: second" in bottom(pane), "F3 did not say the text is missing")

            # The Alt+S box: the last text selected, line editing, Up.
            prompt = "Search the manual for:"
            keys(pane, "M-s")
            pane.wait_for(prompt)
            field_shows(pane, prompt, 4, "second")
            typed(pane, "abc def")
            field_shows(pane, prompt, 4, "abc def")
            keys(pane, "M-BSpace")
            field_shows(pane, prompt, 4, "abc")
            keys(pane, "C-u", "Up")
            field_shows(pane, prompt, 4, "secondzz")  # searched for with Enter, though not found
            keys(pane, "Up", "Up")
            field_shows(pane, prompt, 4, "quixotic")
            keys(pane, "Down", "Down", "Down")
            field_shows(pane, prompt, 4, "")
            keys(pane, "Escape")
            pane.wait_without(prompt)

            # The topic finder.
            keys(pane, "C-g")
            pane.wait_for("Go to topic")
            typed(pane, "xyz oth")
            field_shows(pane, "Go to topic", 2, "xyz oth")
            keys(pane, "C-w")
            field_shows(pane, "Go to topic", 2, "xyz")
            keys(pane, "C-u")
            typed(pane, "oth")
            pane.wait_for(" Other ")
            keys(pane, "Enter")
            pane.wait_for("nothing to find")

            # Titles and anchors: names first, each with its page's title.
            keys(pane, "C-g")
            pane.wait_for("Go to topic")
            typed(pane, "wheel")
            pane.wait_for(r"│ +Bar +The scroll bar and the wheel +│", regex=True)
            keys(pane, "C-u")
            typed(pane, "deep")
            pane.wait_for(r"│ +Bar#deep +The scroll bar and the wheel +│", regex=True)
            keys(pane, "Enter")
            pane.wait_for("deep anchor here")
            if "deep anchor here" not in pane.screen().splitlines()[1]:
                raise AssertionError(f"the anchor's line is not at the top\n{pane.screen()}")

            keys(pane, "C-x")
            pane.wait_for("EXIT=0")
        with TmuxPane("findkeys-bw") as pane:
            open_loops(pane, f"{tmp}/dravik /bw")
            keys(pane, "C-s")
            typed(pane, "quixotic")
            keys(pane, "F3")
            expect_match(pane, "second quixotic", CURRENT_BW)
            expect_match(pane, "a quixotic loop", OTHER_BW)
            keys(pane, "Escape", "C-x")
            pane.wait_for("EXIT=0")
    print("search keys in tmux: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
