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
import time

BINARY, COMPILER = (os.path.realpath(p) for p in sys.argv[1:3])
SOCKET = f"dravik-search-{os.getpid()}"

SOURCE = "\n".join(
    ["@page DocToc", "Contents", "[[Loops|Loops page]] and [[Other]]", "the end"]
    + ["@page Loops", "@alias While", "Loops"] + [f"filler {n}" for n in range(60)]
    + ["a quixotic loop here"] + [f"more {n}" for n in range(10)] + ["second quixotic line"] + [f"tail {n}" for n in range(40)]
    + ["@page Other", "Other page", "nothing to find"]
    + ["@page Quixotry", "Quixotry page"]
) + "\n"


def tmux(*args, check=True):
    return subprocess.run(["tmux", "-L", SOCKET, "-f", "/dev/null", *args],
                          capture_output=True, text=True, check=check).stdout


def screen():
    return tmux("capture-pane", "-p", "-t", "v")


def cursor():
    x, y = tmux("display", "-p", "-t", "v", "#{cursor_x} #{cursor_y}").split()
    return int(x), int(y)


def wait_for(text, timeout=8.0):
    deadline = time.time() + timeout
    while time.time() < deadline:
        shown = screen()
        if text in shown:
            return shown
        time.sleep(0.05)
    raise AssertionError(f"never shown: {text!r}\n--- screen ---\n{screen()}")


def wait_cursor(want, timeout=8.0):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if cursor() == want:
            return
        time.sleep(0.05)
    raise AssertionError(f"cursor at {cursor()}, want {want}\n{screen()}")


def keys(*names):
    for name in names:
        tmux("send-keys", "-t", "v", name)
        time.sleep(0.05)


def row_of(text):
    for number, line in enumerate(screen().splitlines()):
        if text in line:
            return number, line.index(text)
    raise AssertionError(f"{text!r} not on the screen\n{screen()}")


def main():
    with tempfile.TemporaryDirectory() as tmp:
        shutil.copy(BINARY, os.path.join(tmp, "dravik"))
        source = os.path.join(tmp, "manual.dvs")
        with open(source, "w") as f:
            f.write(SOURCE)
        subprocess.run([COMPILER, "build", "--no-check", source, "-o", os.path.join(tmp, "dravik.dat")], check=True)
        tmux("new-session", "-d", "-s", "v", "-x", "80", "-y", "30", f"{tmp}/dravik; echo EXIT=$?; sleep 60")
        try:
            wait_for("Loops page")
            keys("Tab", "Enter")
            wait_for("filler 0")

            # Find in the page: the bar in the bottom row, the view following.
            keys("C-s", "q")
            wait_for("Find: q")
            keys("u", "i", "x")
            wait_for("quixotic loop here")
            keys("Enter")
            row, column = row_of("a quixotic loop")
            wait_cursor((column + 2, row))
            keys("F3")
            row, column = row_of("second quixotic")
            wait_cursor((column + 7, row))

            # The whole manual: the results page, a hit, Back.
            keys("M-s")
            wait_for("Search the manual for:")
            for c in "quixot":
                keys(c)
            keys("Enter")
            wait_for('Search for "quixot": 3 hits in 2 pages')
            # The page whose name matches comes first; then Loops and its hits.
            if row_of("Quixotry  (1 hit)")[0] > row_of("Loops  (2 hits)")[0]:
                raise AssertionError(f"name matches are not first:\n{screen()}")
            keys("Tab", "Tab", "Tab", "Tab", "Enter")
            wait_for("a quixotic loop here")
            hit_row, column = row_of("a quixotic loop here")
            if hit_row != 1:
                raise AssertionError(f"the hit's line is not at the top:\n{screen()}")
            wait_cursor((column + 2, 1))
            keys("BSpace")
            wait_for('Search for "quixot"')

            # Go to topic.
            keys("C-g")
            wait_for("Go to topic")
            keys("o", "t", "h")
            wait_for(" Other ")
            keys("Enter")
            wait_for("nothing to find")
            keys("BSpace")
            wait_for('Search for "quixot"')

            keys("C-x")
            wait_for("EXIT=0")
        finally:
            tmux("kill-server", check=False)
    print("searches in tmux: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
