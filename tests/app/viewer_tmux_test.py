#!/usr/bin/env python3
"""The built viewer in a real terminal (a tmux pane): start on the contents,
follow a link by key and by mouse, Back, wipe out another program's text
with Ctrl+L, F1, save a page, leave with Esc and Yes, and find the shell's
screen and the exit status 0 afterwards."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

BINARY, COMPILER, SOURCE = (os.path.realpath(p) for p in sys.argv[1:4])
SOCKET = f"dravik-viewer-{os.getpid()}"


def tmux(*args, check=True):
    return subprocess.run(["tmux", "-L", SOCKET, "-f", "/dev/null", *args],
                          capture_output=True, text=True, check=check).stdout


def screen():
    return tmux("capture-pane", "-p", "-t", "v")


def wait_for(text, timeout=8.0):
    deadline = time.time() + timeout
    while time.time() < deadline:
        shown = screen()
        if text in shown:
            return shown
        time.sleep(0.05)
    raise AssertionError(f"never shown: {text!r}\n--- screen ---\n{screen()}")


def wait_without(text, timeout=8.0):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if text not in screen():
            return
        time.sleep(0.05)
    raise AssertionError(f"still shown: {text!r}\n{screen()}")


def click(column, row):
    """A left click in SGR mouse form, 1-based cells."""
    for final in ("M", "m"):
        data = f"\x1b[<0;{column + 1};{row + 1}{final}".encode()
        tmux("send-keys", "-t", "v", "-H", *[f"{b:02x}" for b in data])
        time.sleep(0.1)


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
                   f"echo EXIT=$?; sleep 60")
        tmux("new-session", "-d", "-s", "v", "-x", "80", "-y", "30", command)
        try:
            wait_for("Zandrelic Manual")
            wait_for("Alpha page")
            tmux("send-keys", "-t", "v", "Tab")
            tmux("send-keys", "-t", "v", "Enter")
            wait_for("Alpha text")
            tmux("send-keys", "-t", "v", "BSpace")
            wait_for("Alpha page")

            # "Alpha page" stands on row 2 from column 1.
            click(4, 2)
            wait_for("Alpha text")
            tmux("send-keys", "-t", "v", "DC")  # Del: Back
            wait_for("Alpha page")

            # Another program writes on the viewer's terminal; Ctrl+L
            # brings back exactly the viewer's screen.
            time.sleep(0.3)
            before = screen()
            pane_tty = tmux("display-message", "-p", "-t", "v", "#{pane_tty}").strip()
            with open(pane_tty, "wb", buffering=0) as terminal:
                terminal.write(b"\x1b[5;10HFOREIGN-OUTPUT\x1b[2;1H\x1b[KCLEARED-BY-OTHER")
            wait_for("FOREIGN-OUTPUT")
            tmux("send-keys", "-t", "v", "C-l")
            wait_without("FOREIGN-OUTPUT")
            deadline = time.time() + 5
            while screen() != before and time.time() < deadline:
                time.sleep(0.05)
            if screen() != before:
                raise AssertionError(f"Ctrl+L did not restore the screen:\n{screen()}\n--- wanted ---\n{before}")

            tmux("send-keys", "-t", "v", "F1")
            wait_for("Keys of the viewer")
            tmux("send-keys", "-t", "v", "BSpace")
            wait_for("Alpha page")

            tmux("send-keys", "-t", "v", "C-w")
            wait_for("Save topic as text - Enter file name:")
            wait_for(os.path.join(work, "DocToc.txt"))
            tmux("send-keys", "-t", "v", "Enter")
            wait_without("Save topic as text")
            saved = os.path.join(work, "DocToc.txt")
            deadline = time.time() + 5
            while not os.path.exists(saved) and time.time() < deadline:
                time.sleep(0.05)
            with open(saved, "rb") as f:
                text = f.read()
            want = b"Contents\nAlpha page and more\nlast line\n"
            if text.replace(b"\r\n", b"\n") != want:
                raise AssertionError(f"saved text {text!r}, want {want!r}")

            tmux("send-keys", "-t", "v", "Escape")
            wait_for("Are you sure you want to exit dravik?")
            tmux("send-keys", "-t", "v", "Enter")
            shown = wait_for("EXIT=0")
            if "SHELL-BEFORE" not in shown or "Zandrelic Manual" in shown:
                raise AssertionError(f"the terminal is not back as it was:\n{shown}")
        finally:
            tmux("kill-server", check=False)
    print("viewer in tmux: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
