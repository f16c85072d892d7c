#!/usr/bin/env python3
"""The built viewer in a real terminal (a tmux pane): start on the contents,
follow a link by key and by mouse, Back, wipe out another program's text
with Ctrl+L, F1, save a page, leave with Esc and Yes, and find the shell's
screen and the exit status 0 afterwards.  Then once more with /BLUE: a blue
screen and nothing printed, and Ctrl+C, which the terminal must deliver as a
key, leaves at once with status 0."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from tmux_helper import TmuxPane, wait_until  # noqa: E402

BINARY, COMPILER, SOURCE = (os.path.realpath(p) for p in sys.argv[1:4])


def main():
    with tempfile.TemporaryDirectory() as tmp:
        program_dir = os.path.join(tmp, "bin")
        work = os.path.join(tmp, "work")
        os.makedirs(program_dir)
        os.makedirs(work)
        shutil.copy(BINARY, os.path.join(program_dir, "dravik"))
        subprocess.run([COMPILER, "build", SOURCE, "-o", os.path.join(program_dir, "dravik.dat")], check=True)
        with open(os.path.join(program_dir, "dravik.txt"), "wb") as f:
            f.write(b"Keys of the viewer\r\n")

        command = (f"cd {work} && printf 'SHELL-BEFORE\\n' && {program_dir}/dravik; "
                   f"echo EXIT=$?; read again; {program_dir}/dravik /BLUE; echo EXIT2=$?; sleep 60")
        with TmuxPane("viewer", "v") as pane:
            pane.start(command, columns=80, rows=30)
            pane.wait_for("Zandrelic Manual")
            pane.wait_for("Alpha page")
            pane.keys("Tab")
            pane.keys("Enter")
            pane.wait_for("Alpha text")
            pane.keys("BSpace")
            pane.wait_for("Alpha page")

            # "Alpha page" stands on row 2 from column 1.
            pane.click(4, 2)
            pane.wait_for("Alpha text")
            pane.keys("DC")  # Del: Back
            pane.wait_for("Alpha page")

            # Another program writes on the viewer's terminal; Ctrl+L
            # brings back exactly the viewer's screen.
            time.sleep(0.3)
            before = pane.screen()
            pane_tty = pane.flag("pane_tty")
            with open(pane_tty, "wb", buffering=0) as terminal:
                terminal.write(b"\x1b[5;10HFOREIGN-OUTPUT\x1b[2;1H\x1b[KCLEARED-BY-OTHER")
            pane.wait_for("FOREIGN-OUTPUT")
            pane.keys("C-l")
            pane.wait_without("FOREIGN-OUTPUT")
            if not wait_until(lambda: pane.screen() == before, timeout=5):
                raise AssertionError(f"Ctrl+L did not restore the screen:\n{pane.screen()}\n--- wanted ---\n{before}")

            pane.keys("F1")
            pane.wait_for("Keys of the viewer")
            pane.keys("BSpace")
            pane.wait_for("Alpha page")

            pane.keys("C-w")
            pane.wait_for("Save topic as text - Enter file name:")
            pane.wait_for(os.path.join(work, "DocToc.txt"))
            pane.keys("Enter")
            pane.wait_without("Save topic as text")
            saved = os.path.join(work, "DocToc.txt")
            wait_until(lambda: os.path.exists(saved), timeout=5)
            with open(saved, "rb") as f:
                text = f.read()
            want = b"Contents\nAlpha page and more\nlast line\n"
            if text.replace(b"\r\n", b"\n") != want:
                raise AssertionError(f"saved text {text!r}, want {want!r}")

            pane.keys("Escape")
            pane.wait_for("Are you sure you want to exit dravik?")
            pane.keys("Enter")
            shown = pane.wait_for("EXIT=0")
            if "SHELL-BEFORE" not in shown or "Zandrelic Manual" in shown:
                raise AssertionError(f"the terminal is not back as it was:\n{shown}")

            pane.keys("Enter")  # the shell's `read`: the second run
            pane.wait_for("Zandrelic Manual")
            pane.wait_for("Alpha page")
            if "\x1b[44m" not in pane.screen(escapes=True):
                raise AssertionError("/BLUE: no blue background on the screen")
            pane.keys("C-c")
            shown = pane.wait_for("EXIT2=", timeout=5)
            lines = shown.splitlines()
            first = next(i for i, line in enumerate(lines) if line.startswith("EXIT="))
            second = next(i for i, line in enumerate(lines) if line.startswith("EXIT2="))
            if lines[second] != "EXIT2=0" or any(line.strip() for line in lines[first + 1:second]):
                raise AssertionError(f"/BLUE printed something, or Ctrl+C did not end with 0:\n{shown}")
    print("viewer in tmux: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
