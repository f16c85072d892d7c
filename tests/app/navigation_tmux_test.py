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


def page_rows(pane):
    """The screen without its footer row, which changes by itself."""
    return pane.screen().splitlines()[:-2]


def top_row(pane):
    return pane.screen().splitlines()[1]


def wait_top(pane, text):
    if not wait_until(lambda: text in top_row(pane)):
        raise AssertionError(f"first row is not {text!r}\n{pane.screen()}")


def settled(pane):
    """Waits until every key sent before has been taken: the keys are read
    in order, so once the manual search's dialog opens they all have been.
    Esc closes it without touching the history."""
    pane.settle("M-s", "Search the manual for:", "Escape")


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
            pane.press("Tab", "Enter", pause=0.03)
            wait_top(pane, "Alpha text")
            for back, forward in (("BSpace", "C-f"), ("DC", "C-Right"), ("C-Left", "C-f")):
                pane.press(back, pause=0.03)
                wait_top(pane, "Contents")
                pane.wait_cursor(1, 2, shown=True)  # on the link followed
                pane.press(forward, pause=0.03)
                wait_top(pane, "Alpha text")
            pane.press("C-f", pause=0.03)  # at the newest place: nothing
            settled(pane)
            wait_top(pane, "Alpha text")
            pane.press("BSpace", pause=0.03)
            wait_top(pane, "Contents")

            # What cannot be followed is told, and the page stays.
            pane.press("Tab", "Enter", pause=0.03)
            notice(pane, "Page not found:", "Missing")
            pane.press("Tab", "Enter", pause=0.03)
            notice(pane, "Internet Link:", "https://example.org/x")
            pane.press("Tab", "Tab", "Enter", pause=0.03)
            notice(pane, "Page not found:", os.path.join(tmp, "gone.txt"))
            wait_top(pane, "Contents")
            pane.wait_cursor(35, 2, shown=True)

            # A text file beside the program; its anchor and its link work.
            pane.press("BTab", "Enter", pause=0.03)
            wait_top(pane, "Notes file")
            pane.press("Tab", "Tab", "Enter", pause=0.03)
            pane.wait_for("anchor two")
            pane.press("BTab", "BTab", pause=0.03)
            pane.wait_cursor(5, 1, shown=True)  # "beta link", line 1 at the view's top
            pane.press("Enter", pause=0.03)
            wait_top(pane, "Beta text")
            # The file shrinks while it is not shown: Back reads it again.
            with open(notes, "wb") as f:
                f.write(b"Notes now short\r\nsecond\r\nthird\r\n")
            pane.press("BSpace", pause=0.03)
            pane.wait_for("third")
            pane.wait_cursor(5, 1, shown=True)
            pane.press("BSpace", pause=0.03)
            wait_top(pane, "Contents")
            pane.wait_cursor(29, 2, shown=True)

            # F1 and F2 are new places; Back returns from each.
            pane.press("F1", pause=0.03)
            wait_top(pane, "Keys of the viewer")
            pane.press("F2", pause=0.03)
            wait_top(pane, "Contents")
            pane.wait_cursor(1, 1, shown=True)
            pane.press("BSpace", pause=0.03)
            wait_top(pane, "Keys of the viewer")
            pane.press("BSpace", pause=0.03)
            wait_top(pane, "Contents")
            pane.wait_cursor(29, 2, shown=True)

            # An anchor below comes to the top; a letter finds the link whose
            # text begins with a colour; Tab goes round the page's end.
            pane.press("Down", "Home", "Enter", pause=0.03)
            wait_top(pane, "Far anchor")
            pane.wait_cursor(1, 1, shown=True)
            pane.press("y", pause=0.03)
            pane.wait_cursor(1, 2, shown=True)
            pane.press("Tab", pause=0.03)  # no link below: round to the first, line 1
            wait_top(pane, "Alpha page")
            pane.wait_cursor(1, 1, shown=True)

            # A page comes back as it was left; after the terminal got
            # smaller, with the cursor in the smaller view.
            pane.press("C-Home", *["Tab"] * 7, pause=0.03)
            pane.wait_cursor(10, 3, shown=True)  # "Long page"
            pane.press("Enter", pause=0.03)
            wait_top(pane, "Long start")
            pane.press("PgDn", *["Down"] * 20, "End", "a", pause=0.03)
            pane.wait_cursor(14, 22, shown=True)  # the "A" of line 43, the view's last row
            before = page_rows(pane)
            pane.press("Enter", pause=0.03)
            wait_top(pane, "Alpha text")
            pane.press("BSpace", pause=0.03)
            if not wait_until(lambda: page_rows(pane) == before and pane.cursor_state() == (14, 22, True)):
                raise AssertionError(f"Long is not back as it was left:\n{pane.screen()}")
            pane.press("C-f", pause=0.03)
            wait_top(pane, "Alpha text")
            pane.tmux("resize-window", "-t", pane.session, "-x", "80", "-y", "12")
            wait_until(lambda: len(pane.screen().splitlines()) <= 12)
            pane.press("BSpace", pause=0.03)
            pane.wait_for("long line 42 A")
            pane.wait_cursor(14, 10, shown=True)
            pane.tmux("resize-window", "-t", pane.session, "-x", "80", "-y", "24")
            pane.press("BSpace", pause=0.03)
            wait_top(pane, "Contents")

            # Tab stops at column 1024 for a link further right, then goes on.
            pane.press("C-Home", *["Tab"] * 8, "Enter", pause=0.03)
            wait_top(pane, "Wide start")
            pane.press("Tab", pause=0.03)
            pane.wait_cursor(78, 2, shown=True)
            pane.press("Tab", pause=0.03)
            pane.wait_cursor(1, 3, shown=True)  # "next line"
            pane.press("BSpace", pause=0.03)
            wait_top(pane, "Contents")

            # 300 pages opened, then F1: Back goes 255 steps, no further.
            pane.keys(*(["C-Home", "Tab", "Enter", "Tab", "Enter"] * 150), "F1")
            pane.wait_for("Keys of the viewer", timeout=20)
            pane.keys(*(["BSpace"] * 255))
            settled(pane)
            wait_top(pane, "Contents")
            pane.wait_cursor(1, 2, shown=True)  # as left for Alpha
            pane.press("BSpace", pause=0.03)  # the 256th
            settled(pane)
            wait_top(pane, "Contents")
            pane.wait_cursor(1, 2, shown=True)
            pane.press("C-f", pause=0.03)
            settled(pane)
            wait_top(pane, "Alpha text")

            pane.press("C-x", pause=0.03)
            pane.wait_for("EXIT=0")
    print("navigation in tmux: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
