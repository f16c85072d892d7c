#!/usr/bin/env python3
"""The built viewer's mouse in a real terminal (a tmux pane, which passes on
the SGR mouse reports): clicks in the page, a press released elsewhere, the
wheel, the scroll bar's arrow, track and thumb, the close box and a dialog's
buttons, the Save box's field, the topic finder's list; and a press held
while a key changes the page or opens a box, which must act on nothing the
key did not."""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from tmux_helper import TmuxPane, wait_until  # noqa: E402

BINARY, COMPILER = (os.path.realpath(p) for p in sys.argv[1:3])

# Row r of the pane shows line r - 1 + topLine of the page; the scroll bar
# stands in column 79, its arrows in rows 1 and 23 of a 25-row pane.
SOURCE = "\n".join(
    ["@page DocToc", "[[Two|Go to two]] first", "[[Long|The long page]]"]
    + ["@page Two", "[[Three|Go to three]] second", "@page Three", "Page three text"]
    + ["@page Long"] + [f"long line {i}" for i in range(60)]
) + "\n"


def row(pane, r):
    return pane.screen().splitlines()[r]


def thumb_row(pane):
    rows = pane.screen().splitlines()
    return next(r for r in range(2, 23) if rows[r][79] == "█")


def settled(pane):
    """Waits until the viewer has taken every key and mouse report sent so
    far, on the main screen; the search box it opens leaves nothing."""
    pane.settle("M-s", "Search the manual for:", "Escape")


def main():
    with tempfile.TemporaryDirectory() as tmp:
        program_dir = os.path.join(tmp, "bin")
        work = os.path.join(tmp, "work")
        os.makedirs(program_dir)
        os.makedirs(work)
        subprocess.run(["cp", BINARY, os.path.join(program_dir, "dravik")], check=True)
        source = os.path.join(tmp, "m.dvs")
        with open(source, "w") as f:
            f.write(SOURCE)
        subprocess.run([COMPILER, "build", source, "-o", os.path.join(program_dir, "dravik.dat")], check=True)

        with TmuxPane("mouse", "m") as pane:
            pane.start(f"cd {work} && {program_dir}/dravik; echo EXIT=$?; sleep 60", columns=80, rows=25)
            pane.wait_for("Go to two")

            # Press on a link, drag away and release: nothing followed, the
            # cursor where the button came up.  A click on it follows it.
            pane.mouse_down(3, 1)
            pane.mouse_drag(20, 2)
            pane.mouse_up(20, 2)
            pane.wait_cursor(20, 2, shown=True)  # where the button came up
            pane.expect(pane.shows("Go to two"), "a press released elsewhere followed the link")
            pane.click(3, 1)
            pane.wait_for("Go to three")
            pane.keys("BSpace")
            pane.wait_for("Go to two")

            # A press on a link, then Enter (which follows it) and the release
            # on the same cell: the page Enter reached, not the next one.
            pane.mouse_down(3, 1)
            pane.keys("Enter")
            pane.wait_for("Go to three")
            pane.mouse_up(3, 1)
            settled(pane)
            pane.expect(pane.shows("Go to three"), "a release after Enter followed the new page's link")
            pane.keys("BSpace")
            pane.wait_for("Go to two")

            # A press on a link held while Ctrl+W opens the Save box and
            # released inside the box: the page stays and the save writes it.
            pane.mouse_down(3, 1)
            pane.keys("C-w")
            pane.wait_for("Save topic as text - Enter file name:")
            field = next(r for r, line in enumerate(pane.screen().splitlines()) if "DocToc.txt" in line)
            start = row(pane, field).index(work[:1])
            pane.mouse_up(3, 1)
            # Home brings the field's cursor from the end of the name to its
            # start once the release before it has been taken.
            pane.keys("Home")
            pane.wait_cursor(start, field)
            # A click in the field puts its cursor on the cell clicked.
            pane.click(start + 2, field)
            pane.wait_cursor(start + 2, field)
            pane.keys("End", "Enter")
            pane.wait_without("Save topic as text")
            saved = os.path.join(work, "DocToc.txt")
            pane.expect(wait_until(lambda: os.path.exists(saved)), "nothing saved")
            with open(saved, "rb") as f:
                text = f.read().replace(b"\r\n", b"\n")
            pane.expect(text == b"Go to two first\nThe long page\n", f"saved {text!r}")
            pane.expect(pane.shows("Go to two"), "the page changed under the Save box")

            # The long page: the wheel scrolls the view one line a notch.
            pane.click(3, 2)
            pane.wait_for("long line 0")
            pane.wheel_toward(30, 10)
            pane.wheel_toward(30, 10)
            pane.expect(wait_until(lambda: "long line 2" in row(pane, 1)), "two notches of the wheel")
            pane.expect(not pane.cursor_state()[2], "the cursor scrolled out of view shows")

            # The track below the thumb, held: the thumb steps to the pointer
            # and stops there.
            pane.mouse_down(79, 15)
            pane.expect(wait_until(lambda: thumb_row(pane) == 15), "held track")
            time.sleep(0.4)  # the button stays held: its repeats have this long to go too far
            pane.expect(thumb_row(pane) == 15, "the thumb went past the pointer")
            pane.mouse_up(79, 15)

            # The thumb dragged to the last track cell: the page's last line
            # (the empty one after "long line 59") shows above one blank row.
            pane.mouse_down(79, thumb_row(pane))
            pane.mouse_drag(79, 22)
            pane.expect(wait_until(lambda: "long line 59" in row(pane, 21)), "thumb dragged to the end")
            pane.mouse_up(79, 22)

            # The up arrow held scrolls back line by line, at most 20 a second.
            top = lambda: int(row(pane, 1).split("long line ")[1].split()[0])  # noqa: E731
            before = top()
            pane.mouse_down(79, 1)
            time.sleep(1.0)  # held for a second
            pane.mouse_up(79, 1)
            settled(pane)  # the release taken, no step of the arrow still to come
            moved = before - top()
            pane.expect(3 <= moved <= 25, f"held arrow moved {moved} lines")

            # The topic finder: a press on a name held while typing narrows
            # the list, released: nothing opens.  A click on a name opens it.
            pane.keys("C-g")
            pane.wait_for("Go to topic")
            names = pane.screen().splitlines()
            item = next(r for r, line in enumerate(names) if "Three" in line and r > 3)
            pane.mouse_down(10, item)
            pane.literal("o")  # three names are left: another one on that row
            pane.wait_without("Three")
            pane.expect(row(pane, item)[5:].strip("│ ") != "", "no name on the row pressed")
            typed_end, field_row = pane.cursor()  # after the "o" in the field
            pane.mouse_up(10, item)
            # Home brings the field's cursor back before the "o" once the
            # release before it has been taken.
            pane.keys("Home")
            pane.wait_cursor(typed_end - 1, field_row)
            pane.expect(pane.shows("Go to topic"), "a release on a changed list opened a page")
            item = next(r for r, line in enumerate(pane.screen().splitlines()) if "Two" in line and r > 3)
            pane.click(10, item)
            pane.wait_without("Go to topic")
            pane.wait_for("Go to three")

            # The close box asks to leave.  On No: press, move off, release
            # does nothing; press, move off and back, release chooses it.
            pane.click(76, 0)
            pane.wait_for("Are you sure you want to exit dravik?")
            no = next((r, line.index("No")) for r, line in enumerate(pane.screen().splitlines()) if " No " in line)
            pane.mouse_down(no[1], no[0])
            pane.mouse_drag(no[1], no[0] - 2)
            focus = pane.cursor()
            pane.mouse_up(no[1], no[0] - 2)
            # Tab moves the box's cursor to the other button once the release
            # before it has been taken.
            pane.keys("Tab")
            pane.expect(wait_until(lambda: pane.cursor() != focus), "Tab was not taken")
            pane.expect(pane.shows("Are you sure"), "a release off the button chose it")
            pane.mouse_down(no[1], no[0])
            pane.mouse_drag(no[1], no[0] - 2)
            pane.mouse_drag(no[1] + 1, no[0])
            pane.mouse_up(no[1] + 1, no[0])
            pane.wait_without("Are you sure")
            pane.wait_for("Go to three")

            pane.click(76, 0)
            pane.wait_for("Are you sure you want to exit dravik?")
            pane.keys("Enter")
            pane.wait_for("EXIT=0")
    print("mouse in tmux: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
