"""The F1 screen of dravik.exe under Wine, compared cell by cell with the
Linux build's: the same help text and manual (the Windows package's files,
beside a copy of the Linux viewer), the same pane size, the same keys.
Each cell's character and background must match, and its foreground where
the character shows one (a blank's foreground is never seen).  The pane's
own colours count as the console's light grey on black.

Usage: f1_screen_test.py LINUX_DRAVIK WINE_RUN WINE_PREFIX WINDOWS_DIRECTORY
"""
import os
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from tmux_helper import TmuxPane  # noqa: E402

COLUMNS, ROWS = 80, 50
SGR = re.compile(r"\x1b\[([0-9;]*)m")
OTHER_ESCAPE = re.compile(r"\x1b[()][0-9A-Za-z]|\x1b\[[0-9;?]*[A-Za-z]")


RESET = {"fore": "default", "back": "default", "bold": False, "reverse": False}
# SGR codes that set one field of the state to one value.
SGR_SETTINGS = {1: ("bold", True), 22: ("bold", False), 7: ("reverse", True), 27: ("reverse", False),
                39: ("fore", "default"), 49: ("back", "default")}
# The eight codes from each first code set a colour, counting from a base.
SGR_COLOURS = [(30, "fore", 0), (90, "fore", 8), (40, "back", 0), (100, "back", 8)]


def apply_sgr(state, parameters):
    """The colour state (fore, back, bold, reverse) after one SGR sequence
    as tmux writes it back (capture-pane -e)."""
    state = dict(state)
    codes = [int(p) if p else 0 for p in parameters.split(";")] if parameters else [0]
    i = 0
    while i < len(codes):
        c = codes[i]
        if c == 0:
            state = dict(RESET)
        elif c in SGR_SETTINGS:
            field, value = SGR_SETTINGS[c]
            state[field] = value
        elif c in (38, 48) and i + 1 < len(codes):
            # 256 colours (5;n) or direct colour (2;r;g;b), kept as given.
            width = 2 if codes[i + 1] == 5 else 4
            state["fore" if c == 38 else "back"] = tuple(codes[i + 1:i + 1 + width])
            i += width
        for first, field, base in SGR_COLOURS:
            if first <= c < first + 8:
                state[field] = base + c - first
        i += 1
    return state


def cells(capture):
    """Rows of (character, foreground, background) from capture-pane -e."""
    grid = []
    state = dict(RESET)
    for line in capture.split("\n")[:ROWS]:
        row = []
        at = 0
        while at < len(line) and len(row) < COLUMNS:
            match = SGR.match(line, at)
            if match:
                state = apply_sgr(state, match.group(1))
                at = match.end()
                continue
            other = OTHER_ESCAPE.match(line, at)
            if other:
                at = other.end()
                continue
            fore, back, bold, reverse = state["fore"], state["back"], state["bold"], state["reverse"]
            # Wine's renderer writes the console's light grey on black as
            # the terminal's own colours, the Linux build names them.
            fore = 7 if fore == "default" else fore
            back = 0 if back == "default" else back
            if bold and isinstance(fore, int) and fore < 8:
                fore += 8  # bold shows the bright colour
            if reverse:
                fore, back = back, fore
            row.append((line[at], fore, back))
            at += 1
        row += [(" ", 7, 0)] * (COLUMNS - len(row))
        grid.append(row)
    grid += [[(" ", 7, 0)] * COLUMNS] * (ROWS - len(grid))
    return grid


def differences(linux, wine):
    found = []
    for r in range(ROWS):
        for c in range(COLUMNS):
            a, b = linux[r][c], wine[r][c]
            same = a[0] == b[0] and a[2] == b[2] and (a[0] == " " or a[1] == b[1])
            if not same:
                found.append(f"row {r} column {c}: Linux {a!r}, Wine {b!r}")
    return found


def f1_screen(pane, command):
    """The screen after F1, once the key summary has replaced the start-up
    footer (five seconds after start), so that both show the same footer."""
    pane.start(command, columns=COLUMNS, rows=ROWS)
    pane.wait_for("Zandrelic Manual", timeout=60)
    pane.keys("F1")
    pane.wait_for("dravik - keys and mouse", timeout=20)
    pane.wait_for("F1=Help", timeout=20)
    return pane.screen(escapes=True)


def main(linux_viewer, wine_run, prefix, windows_directory):
    with tempfile.TemporaryDirectory(prefix="dravik-f1-") as scratch:
        # The Linux viewer reads the files beside itself: the package's.
        shutil.copy(linux_viewer, os.path.join(scratch, "dravik"))
        for name in ("dravik.dat", "dravik.txt"):
            shutil.copy(os.path.join(windows_directory, name), scratch)
        with TmuxPane("f1-linux") as linux_pane, TmuxPane("f1-wine") as wine_pane:
            try:
                linux = f1_screen(linux_pane, f"env TERM=xterm-256color LANG=C.UTF-8 LC_ALL= '{scratch}/dravik'")
                wine = f1_screen(wine_pane, f"env TERM=xterm-256color {wine_run} '{prefix}' '{windows_directory}/dravik.exe'")
            except AssertionError as error:
                print(f"FAIL: {error}")
                return 1
    found = differences(cells(linux), cells(wine))
    if found:
        print(f"FAIL: the F1 screens differ in {len(found)} cells, first:")
        for line in found[:12]:
            print("   ", line)
        return 1
    print("F1 screen: Wine and Linux agree in every cell")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
