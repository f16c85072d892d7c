#!/usr/bin/env python3
"""The searches of the built viewer in a real terminal (a tmux pane):
Ctrl+S with the cursor following each letter typed, F3 to the next match,
Alt+S over the whole manual then following a hit and Back to the results,
Ctrl+G with a few letters then Enter."""
import os
import shutil
import subprocess
import sys
import tempfile

BINARY, COMPILER = (os.path.realpath(p) for p in sys.argv[1:3])
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from tmux_helper import TmuxPane  # noqa: E402

SOURCE = "\n".join(
    ["@page DocToc", "Contents", "[[Loops|Loops page]] and [[Other]]", "the end"]
    + ["@page Loops", "@alias While", "Loops"] + [f"filler {n}" for n in range(60)]
    + ["a quixotic loop here"] + [f"more {n}" for n in range(10)] + ["second quixotic line"] + [f"tail {n}" for n in range(40)]
    + ["@page Other", "Other page", "nothing to find"]
    + ["@page Quixotry", "Quixotry page"]
) + "\n"


def row_of(pane, text):
    for number, line in enumerate(pane.screen().splitlines()):
        if text in line:
            return number, line.index(text)
    raise AssertionError(f"{text!r} not on the screen\n{pane.screen()}")


def main():
    with tempfile.TemporaryDirectory() as tmp:
        shutil.copy(BINARY, os.path.join(tmp, "dravik"))
        source = os.path.join(tmp, "manual.dvs")
        with open(source, "w") as f:
            f.write(SOURCE)
        subprocess.run([COMPILER, "build", "--no-check", source, "-o", os.path.join(tmp, "dravik.dat")], check=True)
        with TmuxPane("search") as pane:
            pane.start(f"{tmp}/dravik; echo EXIT=$?; sleep 60", columns=80, rows=30)
            pane.wait_for("Loops page")
            pane.press("Tab", "Enter")
            pane.wait_for("filler 0")

            # Find in the page: the bar in the bottom row, the view following.
            pane.press("C-s", "q")
            pane.wait_for("Find: q")
            pane.press("u", "i", "x")
            pane.wait_for("quixotic loop here")
            pane.press("Enter")
            row, column = row_of(pane, "a quixotic loop")
            pane.wait_cursor(column + 2, row)
            pane.press("F3")
            row, column = row_of(pane, "second quixotic")
            pane.wait_cursor(column + 7, row)

            # The whole manual: the results page, a hit, Back.
            pane.press("M-s")
            pane.wait_for("Search the manual for:")
            for c in "quixot":
                pane.press(c)
            pane.press("Enter")
            pane.wait_for('Search for "quixot": 3 hits in 2 pages')
            # The page whose name matches comes first; then Loops and its hits.
            if row_of(pane, "Quixotry  (1 hit)")[0] > row_of(pane, "Loops  (2 hits)")[0]:
                raise AssertionError(f"name matches are not first:\n{pane.screen()}")
            pane.press("Tab", "Tab", "Tab", "Tab", "Enter")
            pane.wait_for("a quixotic loop here")
            hit_row, column = row_of(pane, "a quixotic loop here")
            if hit_row != 1:
                raise AssertionError(f"the hit's line is not at the top:\n{pane.screen()}")
            pane.wait_cursor(column + 2, 1)
            pane.press("BSpace")
            pane.wait_for('Search for "quixot"')

            # Go to topic.
            pane.press("C-g")
            pane.wait_for("Go to topic")
            pane.press("o", "t", "h")
            pane.wait_for(" Other ")
            pane.press("Enter")
            pane.wait_for("nothing to find")
            pane.press("BSpace")
            pane.wait_for('Search for "quixot"')

            pane.press("C-x")
            pane.wait_for("EXIT=0")
    print("searches in tmux: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
