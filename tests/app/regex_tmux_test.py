#!/usr/bin/env python3
"""Regular expressions in a real terminal (a tmux pane): Ctrl+R in the find
bar and in the Alt+S box, the kind shown in both, an invalid expression said
in the bar, and a pathological pattern over a long line answered at once."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

BINARY, COMPILER = (os.path.realpath(p) for p in sys.argv[1:3])
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from tmux_helper import TmuxPane, wait_until  # noqa: E402

SOURCE = "\n".join(
    ["@page DocToc", "Contents", "[[Numbers]]"]
    + [f"filler {n}" for n in range(40)]
    + ["version 12.75 here", "a" * 200000 + " long line", "the end"]
    + ["@page Numbers", "Numbers page", "pi is 3.14159"]
) + "\n"


def cursor(pane):
    x, y = pane.tmux("display", "-p", "-t", pane.session, "#{cursor_x} #{cursor_y}").split()
    return int(x), int(y)


def keys(pane, *names):
    for name in names:
        pane.keys(name)
        time.sleep(0.05)


def main():
    with tempfile.TemporaryDirectory() as tmp:
        shutil.copy(BINARY, os.path.join(tmp, "dravik"))
        source = os.path.join(tmp, "manual.dvs")
        with open(source, "w") as f:
            f.write(SOURCE)
        subprocess.run([COMPILER, "build", "--no-check", source, "-o", os.path.join(tmp, "dravik.dat")], check=True)
        with TmuxPane("regex") as pane:
            pane.start(f"{tmp}/dravik; echo EXIT=$?; sleep 60", columns=80, rows=30)
            pane.wait_for("filler 0")

            # The find bar: as text the dots are dots; Ctrl+R makes them any byte.
            keys(pane, "C-s")
            pane.literal("[0-9]+\\.[0-9]+")
            pane.wait_for("not found")
            keys(pane, "C-r")
            pane.wait_for("Find (regex): [0-9]+")
            pane.wait_for("version 12.75 here")
            pane.wait_without("not found")
            # An invalid expression says why and the bar stays open.
            keys(pane, "End", "(", "Enter")
            pane.wait_for("missing )")
            keys(pane, "BSpace", "Enter")
            pane.wait_without("Find (regex)")
            lines = pane.screen().splitlines()
            row = next(n for n, line in enumerate(lines) if "version 12.75" in line)
            want = (lines[row].index("12.75"), row)
            if wait_until(lambda: cursor(pane) == want) is not True:
                raise AssertionError(f"cursor at {cursor(pane)}, not on 12.75 at {want}\n{pane.screen()}")

            # Pathological for a backtracking engine, on a line of 200,000 bytes.
            keys(pane, "C-s", "C-a", "C-k")
            pane.literal("(a*)*z")
            pane.wait_for("Find (regex): (a*)*z")
            pane.wait_for("not found", timeout=4.0)
            keys(pane, "Escape")
            pane.wait_without("Find (regex)")

            # The whole manual, as an expression.
            keys(pane, "M-s")
            pane.wait_for("Search the manual for (regex):")
            keys(pane, "C-a", "C-k")
            pane.literal("[0-9]+\\.[0-9]+")
            keys(pane, "Enter")
            pane.wait_for('Search for the regular expression "[0-9]+\\.[0-9]+": 2 hits in 2 pages')
            # Ctrl+R back to plain text: the same text is found nowhere.
            keys(pane, "M-s")
            pane.wait_for("Search the manual for (regex):")
            keys(pane, "C-r")
            pane.wait_for("Search the manual for:")
            keys(pane, "Enter")
            pane.wait_for('Search for "[0-9]+\\.[0-9]+": 0 hits in 0 pages')

            keys(pane, "C-x")
            pane.wait_for("EXIT=0")
    print("regular expressions in tmux: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
