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
import sys
import tempfile

BINARY, COMPILER = (os.path.realpath(p) for p in sys.argv[1:3])
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from tmux_helper import TmuxPane, viewer_with_manual  # noqa: E402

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


def typed(pane, text):
    pane.press(*("Space" if c == " " else c for c in text))


def bottom(pane):
    return pane.screen().splitlines()[ROWS - 1].ljust(80)


def bar_shows(pane, text):
    """The find bar's field (columns 8 to 52 on 80) holds `text` and blanks."""
    pane.expect_soon(lambda: bottom(pane)[2:8] == "Find: " and bottom(pane)[8:53].rstrip() == text.rstrip(),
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
    pane.expect_soon(lambda: field_row(pane, below, rows) == text, f"the field under {below!r} does not hold {text!r}")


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
    pane.expect_soon(lambda: colours + "quixotic" in match_colours(pane, line_text),
           f"{line_text!r}: \"quixotic\" is not drawn in {colours!r}: {match_colours(pane, line_text)!r}")


def open_loops(pane, command):
    """The viewer started in the pane, on the page Loops."""
    pane.start(f"{command}; echo EXIT=$?; sleep 60", columns=80, rows=ROWS)
    pane.wait_for("Loops page")
    pane.press("Tab", "Enter")
    pane.wait_for("filler 0")


def main():
    with tempfile.TemporaryDirectory() as tmp:
        viewer_with_manual(tmp, BINARY, COMPILER, SOURCE)
        with TmuxPane("findkeys") as pane:
            open_loops(pane, f"{tmp}/dravik")

            # Line editing in the find bar; Ctrl+Left is a word, not Back.
            pane.press("C-s")
            typed(pane, "filler 12")
            bar_shows(pane, "filler 12")
            pane.press("C-w")
            bar_shows(pane, "filler ")
            pane.press("3", "C-a", "C-k")
            bar_shows(pane, "")
            typed(pane, "one quixotic")
            pane.press("C-Left")
            pane.expect_soon(lambda: pane.cursor() == (12, ROWS - 1), "Ctrl+Left: not at the word's start")
            pane.press("C-u")
            bar_shows(pane, "quixotic")
            pane.press("C-e", "C-Left", "C-Right")
            pane.expect_soon(lambda: pane.cursor() == (16, ROWS - 1), "Ctrl+Right: not at the word's end")
            if "Loops page" in pane.screen():
                raise AssertionError(f"Ctrl+Left left the page\n{pane.screen()}")

            # The current match black on yellow, the others black on cyan,
            # after F3 and after Enter.
            expect_match(pane, "a quixotic loop", CURRENT)
            pane.press("F3")
            expect_match(pane, "second quixotic", CURRENT)
            expect_match(pane, "a quixotic loop", OTHER)
            pane.press("Enter")
            pane.wait_for("F1=Help")
            expect_match(pane, "second quixotic", CURRENT)

            # The bar opens with the last text, selected: typing replaces it.
            pane.press("C-s")
            bar_shows(pane, "quixotic")
            typed(pane, "second")
            bar_shows(pane, "second")
            pane.press("Enter")
            pane.wait_for("second quixotic line")
            pane.press("C-s", "Up")
            bar_shows(pane, "quixotic")
            pane.press("Down")
            bar_shows(pane, "second")

            # A text the page lacks: said in the bar, which stays open with it.
            pane.press("C-e")
            typed(pane, "zz")
            pane.press("Enter")
            pane.expect_soon(lambda: "not found" in bottom(pane), "the bar does not say \"not found\"")
            bar_shows(pane, "secondzz")
            pane.press("Escape")
            pane.wait_for("F1=Help")

            # F3 onto the one match again: the search wrapped; a few seconds on
            # the footer is back.
            pane.press("F3")
            pane.expect_soon(lambda: "Search wrapped to the top" in bottom(pane), "F3 did not say it wrapped")
            pane.press("S-F3")
            pane.expect_soon(lambda: "Search wrapped to the end" in bottom(pane), "Shift+F3 did not say it wrapped")
            pane.expect_soon(lambda: "F1=Help" in bottom(pane), "the notice stays", timeout=8.0)
            pane.press("BSpace")
            pane.wait_for("Contents")
            pane.press("F3")
            pane.expect_soon(lambda: "Text not found: second" in bottom(pane), "F3 did not say the text is missing")

            # The Alt+S box: the last text selected, line editing, Up.
            prompt = "Search the manual for:"
            pane.press("M-s")
            pane.wait_for(prompt)
            field_shows(pane, prompt, 4, "second")
            typed(pane, "abc def")
            field_shows(pane, prompt, 4, "abc def")
            pane.press("M-BSpace")
            field_shows(pane, prompt, 4, "abc")
            pane.press("C-u", "Up")
            field_shows(pane, prompt, 4, "secondzz")  # searched for with Enter, though not found
            pane.press("Up", "Up")
            field_shows(pane, prompt, 4, "quixotic")
            pane.press("Down", "Down", "Down")
            field_shows(pane, prompt, 4, "")
            pane.press("Escape")
            pane.wait_without(prompt)

            # The topic finder.
            pane.press("C-g")
            pane.wait_for("Go to topic")
            typed(pane, "xyz oth")
            field_shows(pane, "Go to topic", 2, "xyz oth")
            pane.press("C-w")
            field_shows(pane, "Go to topic", 2, "xyz")
            pane.press("C-u")
            typed(pane, "oth")
            pane.wait_for(" Other ")
            pane.press("Enter")
            pane.wait_for("nothing to find")

            # Titles and anchors: names first, each with its page's title.
            pane.press("C-g")
            pane.wait_for("Go to topic")
            typed(pane, "wheel")
            pane.wait_for(r"│ +Bar +The scroll bar and the wheel +│", regex=True)
            pane.press("C-u")
            typed(pane, "deep")
            pane.wait_for(r"│ +Bar#deep +The scroll bar and the wheel +│", regex=True)
            pane.press("Enter")
            pane.wait_for("deep anchor here")
            if "deep anchor here" not in pane.screen().splitlines()[1]:
                raise AssertionError(f"the anchor's line is not at the top\n{pane.screen()}")

            pane.press("C-x")
            pane.wait_for("EXIT=0")
        with TmuxPane("findkeys-bw") as pane:
            open_loops(pane, f"{tmp}/dravik /bw")
            pane.press("C-s")
            typed(pane, "quixotic")
            pane.press("F3")
            expect_match(pane, "second quixotic", CURRENT_BW)
            expect_match(pane, "a quixotic loop", OTHER_BW)
            pane.press("Escape", "C-x")
            pane.wait_for("EXIT=0")
    print("search keys in tmux: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
