#!/usr/bin/env python3
"""Going from page to page in the built viewer in a real terminal (a tmux
pane): links to pages, to anchors, to text files and the links inside them,
to pages and files that are missing and to internet addresses; every Back and
Forward key, F1 and F2; each page back exactly as it was left, also after a
resize in between and after its file changed on disk; Tab, Shift+Tab and
letters round the page's ends; and the history's 256 places."""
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
    ["@page DocToc", "Contents",
     "[[Alpha|Alpha page]] [[Missing|Missing page]] [[https://example.org/x|Web]] [[*notes.txt|Notes]] [[*gone.txt|Gone]]",
     "[[#far|Jump far]] [[Long|Long page]] [[Wide|Wide page]]"]
    + [f"filler {n}" for n in range(60)]
    + ["{#far}Far anchor", "[[Beta|{yellow}Yellow beta]]"] + [f"tail {n}" for n in range(30)]
    + ["@page Alpha", "Alpha text", "line 2 [[DocToc|to the contents]]"]
    + ["@page Beta", "Beta text"]
    + ["@page Long", "Long start"] + [f"long line {n} [[Alpha|A]]" for n in range(200)]
    + ["@page Wide", "Wide start", " " * 1030 + "[[Alpha|far right]] [[Beta|farther]]", "[[Gamma|next line]]"]
) + "\n"

# A text file with markup: a link to a page and a jump to an anchor of its own.
NOTES = (b"Notes file\r\nsee \x10Beta\x02beta link\x17 and \x10#n2\x02jump\x17\r\n"
         + b"".join(b"notes filler %d\r\n" % n for n in range(40)) + b"\x10\x1dn2\x17anchor two\r\n")


def cursor(pane):
    """The terminal cursor's column and row, and whether it is shown."""
    x, y, shown = pane.tmux("display", "-p", "-t", pane.session, "#{cursor_x} #{cursor_y} #{cursor_flag}").split()
    return int(x), int(y), shown == "1"


def wait_cursor(pane, column, row):
    if not wait_until(lambda: cursor(pane) == (column, row, True)):
        raise AssertionError(f"cursor at {cursor(pane)}, want ({column}, {row}) shown\n{pane.screen()}")


def page_rows(pane):
    """The screen without its footer row, which changes by itself."""
    return pane.screen().splitlines()[:-2]


def top_row(pane):
    return pane.screen().splitlines()[1]


def wait_top(pane, text):
    if not wait_until(lambda: text in top_row(pane)):
        raise AssertionError(f"first row is not {text!r}\n{pane.screen()}")


def keys(pane, *names):
    for name in names:
        pane.keys(name)
        time.sleep(0.03)


def settled(pane):
    """Waits until every key sent before has been taken: the keys are read
    in order, so once the manual search's dialog opens they all have been.
    Esc closes it without touching the history."""
    pane.keys("M-s")
    pane.wait_for("Search the manual for:", timeout=20)
    pane.keys("Escape")
    pane.wait_without("Search the manual for:")


def notice(pane, title, text):
    """A notice with its title and text, closed with Enter."""
    pane.wait_for(title)
    pane.wait_for(text)
    pane.keys("Enter")
    pane.wait_without(title)


def main():
    with tempfile.TemporaryDirectory() as tmp:
        shutil.copy(BINARY, os.path.join(tmp, "dravik"))
        source = os.path.join(tmp, "manual.dvs")
        with open(source, "w") as f:
            f.write(SOURCE)
        subprocess.run([COMPILER, "build", "--no-check", source, "-o", os.path.join(tmp, "dravik.dat")],
                       check=True, stderr=subprocess.DEVNULL)
        with open(os.path.join(tmp, "dravik.txt"), "wb") as f:
            f.write(b"Keys of the viewer\r\n")
        notes = os.path.join(tmp, "notes.txt")
        with open(notes, "wb") as f:
            f.write(NOTES)

        with TmuxPane("navigation") as pane:
            pane.start(f"{tmp}/dravik; echo EXIT=$?; sleep 60", columns=80, rows=24)
            pane.wait_for("Alpha page")

            # A page, then every Back and every Forward key.
            keys(pane, "Tab", "Enter")
            wait_top(pane, "Alpha text")
            for back, forward in (("BSpace", "C-f"), ("DC", "C-Right"), ("C-Left", "C-f")):
                keys(pane, back)
                wait_top(pane, "Contents")
                wait_cursor(pane, 1, 2)  # on the link followed
                keys(pane, forward)
                wait_top(pane, "Alpha text")
            keys(pane, "C-f")  # at the newest place: nothing
            time.sleep(0.2)
            wait_top(pane, "Alpha text")
            keys(pane, "BSpace")
            wait_top(pane, "Contents")

            # What cannot be followed is told, and the page stays.
            keys(pane, "Tab", "Enter")
            notice(pane, "Page not found:", "Missing")
            keys(pane, "Tab", "Enter")
            notice(pane, "Internet Link:", "https://example.org/x")
            keys(pane, "Tab", "Tab", "Enter")
            notice(pane, "Page not found:", os.path.join(tmp, "gone.txt"))
            wait_top(pane, "Contents")
            wait_cursor(pane, 35, 2)

            # A text file beside the program; its anchor and its link work.
            keys(pane, "BTab", "Enter")
            wait_top(pane, "Notes file")
            keys(pane, "Tab", "Tab", "Enter")
            pane.wait_for("anchor two")
            keys(pane, "BTab", "BTab")
            wait_cursor(pane, 5, 1)  # "beta link", line 1 at the view's top
            keys(pane, "Enter")
            wait_top(pane, "Beta text")
            # The file shrinks while it is not shown: Back reads it again.
            with open(notes, "wb") as f:
                f.write(b"Notes now short\r\nsecond\r\nthird\r\n")
            keys(pane, "BSpace")
            pane.wait_for("third")
            wait_cursor(pane, 5, 1)
            keys(pane, "BSpace")
            wait_top(pane, "Contents")
            wait_cursor(pane, 29, 2)

            # F1 and F2 are new places; Back returns from each.
            keys(pane, "F1")
            wait_top(pane, "Keys of the viewer")
            keys(pane, "F2")
            wait_top(pane, "Contents")
            wait_cursor(pane, 1, 1)
            keys(pane, "BSpace")
            wait_top(pane, "Keys of the viewer")
            keys(pane, "BSpace")
            wait_top(pane, "Contents")
            wait_cursor(pane, 29, 2)

            # An anchor below comes to the top; a letter finds the link whose
            # text begins with a colour; Tab goes round the page's end.
            keys(pane, "Down", "Home", "Enter")
            wait_top(pane, "Far anchor")
            wait_cursor(pane, 1, 1)
            keys(pane, "y")
            wait_cursor(pane, 1, 2)
            keys(pane, "Tab")  # no link below: round to the first, line 1
            wait_top(pane, "Alpha page")
            wait_cursor(pane, 1, 1)

            # A page comes back as it was left; after the terminal got
            # smaller, with the cursor in the smaller view.
            keys(pane, "C-Home", *["Tab"] * 7)
            wait_cursor(pane, 10, 3)  # "Long page"
            keys(pane, "Enter")
            wait_top(pane, "Long start")
            keys(pane, "PgDn", *["Down"] * 20, "End", "a")
            wait_cursor(pane, 14, 22)  # the "A" of line 43, the view's last row
            before = page_rows(pane)
            keys(pane, "Enter")
            wait_top(pane, "Alpha text")
            keys(pane, "BSpace")
            if not wait_until(lambda: page_rows(pane) == before and cursor(pane) == (14, 22, True)):
                raise AssertionError(f"Long is not back as it was left:\n{pane.screen()}")
            keys(pane, "C-f")
            wait_top(pane, "Alpha text")
            pane.tmux("resize-window", "-t", pane.session, "-x", "80", "-y", "12")
            wait_until(lambda: len(pane.screen().splitlines()) <= 12)
            keys(pane, "BSpace")
            pane.wait_for("long line 42 A")
            wait_cursor(pane, 14, 10)
            pane.tmux("resize-window", "-t", pane.session, "-x", "80", "-y", "24")
            keys(pane, "BSpace")
            wait_top(pane, "Contents")

            # Tab stops at column 1024 for a link further right, then goes on.
            keys(pane, "C-Home", *["Tab"] * 8, "Enter")
            wait_top(pane, "Wide start")
            keys(pane, "Tab")
            wait_cursor(pane, 78, 2)
            keys(pane, "Tab")
            wait_cursor(pane, 1, 3)  # "next line"
            keys(pane, "BSpace")
            wait_top(pane, "Contents")

            # 300 pages opened, then F1: Back goes 255 steps, no further.
            pane.keys(*(["C-Home", "Tab", "Enter", "Tab", "Enter"] * 150), "F1")
            pane.wait_for("Keys of the viewer", timeout=20)
            pane.keys(*(["BSpace"] * 255))
            settled(pane)
            wait_top(pane, "Contents")
            wait_cursor(pane, 1, 2)  # as left for Alpha
            keys(pane, "BSpace")  # the 256th
            settled(pane)
            wait_top(pane, "Contents")
            wait_cursor(pane, 1, 2)
            keys(pane, "C-f")
            settled(pane)
            wait_top(pane, "Alpha text")

            keys(pane, "C-x")
            pane.wait_for("EXIT=0")
    print("navigation in tmux: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
