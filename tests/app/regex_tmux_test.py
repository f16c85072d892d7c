#!/usr/bin/env python3
"""Regular expressions in a real terminal (a tmux pane): Ctrl+R in the find
bar and in the Alt+S box, the kind shown in both, an invalid expression said
in the bar, and a pathological pattern over a long line answered at once."""
import os
import sys
import tempfile

BINARY, COMPILER = (os.path.realpath(p) for p in sys.argv[1:3])
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from tmux_helper import TmuxPane, viewer_with_manual, wait_until  # noqa: E402

SOURCE = "\n".join(
    ["@page DocToc", "Contents", "[[Numbers]]"]
    + [f"filler {n}" for n in range(40)]
    + ["version 12.75 here", "a" * 200000 + " long line", "the end"]
    + ["@page Numbers", "Numbers page", "pi is 3.14159"]
) + "\n"


def main():
    with tempfile.TemporaryDirectory() as tmp:
        program = viewer_with_manual(tmp, BINARY, COMPILER, SOURCE)
        with TmuxPane("regex") as pane:
            pane.start(f"{program}; echo EXIT=$?; sleep 60", columns=80, rows=30)
            pane.wait_for("filler 0")

            # The find bar: as text the dots are dots; Ctrl+R makes them any byte.
            pane.press("C-s")
            pane.literal("[0-9]+\\.[0-9]+")
            pane.wait_for("not found")
            pane.press("C-r")
            pane.wait_for("Find (regex): [0-9]+")
            pane.wait_for("version 12.75 here")
            pane.wait_without("not found")
            # An invalid expression says why and the bar stays open.
            pane.press("End", "(", "Enter")
            pane.wait_for("missing )")
            pane.press("BSpace", "Enter")
            pane.wait_without("Find (regex)")
            lines = pane.screen().splitlines()
            row = next(n for n, line in enumerate(lines) if "version 12.75" in line)
            want = (lines[row].index("12.75"), row)
            if wait_until(lambda: pane.cursor() == want) is not True:
                raise AssertionError(f"cursor at {pane.cursor()}, not on 12.75 at {want}\n{pane.screen()}")

            # Pathological for a backtracking engine, on a line of 200,000 bytes.
            pane.press("C-s", "C-a", "C-k")
            pane.literal("(a*)*z")
            pane.wait_for("Find (regex): (a*)*z")
            pane.wait_for("not found", timeout=4.0)
            pane.press("Escape")
            pane.wait_without("Find (regex)")

            # The whole manual, as an expression.
            pane.press("M-s")
            pane.wait_for("Search the manual for (regex):")
            pane.press("C-a", "C-k")
            pane.literal("[0-9]+\\.[0-9]+")
            pane.press("Enter")
            pane.wait_for('Search for the regular expression "[0-9]+\\.[0-9]+": 2 hits in 2 pages')
            # Ctrl+R back to plain text: the same text is found nowhere.
            pane.press("M-s")
            pane.wait_for("Search the manual for (regex):")
            pane.press("C-r")
            pane.wait_for("Search the manual for:")
            pane.press("Enter")
            pane.wait_for('Search for "[0-9]+\\.[0-9]+": 0 hits in 0 pages')

            pane.press("C-x")
            pane.wait_for("EXIT=0")
    print("regular expressions in tmux: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
