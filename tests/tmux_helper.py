"""A program in a pane of a private tmux server, for the end-to-end tests:
start it, type at it, click it, and wait for what the pane shows.  Every
harness that drives a real terminal uses this one module, so a wait or a
click means the same in all of them.

Import it from a harness elsewhere in the tree with
    sys.path.insert(0, os.path.join(<repository>, "tests"))
    from tmux_helper import TmuxPane
A shell harness runs it as a command on its own server's pane:
    python3 tests/tmux_helper.py SOCKET SESSION wait-for [--regex] [--timeout S] -- TEXT
    python3 tests/tmux_helper.py SOCKET SESSION click COLUMN ROW
wait-for ends with status 1, silently, when the text never shows.  A harness
that waits often starts it once, as a coprocess, and sends it requests:
    python3 tests/tmux_helper.py SOCKET SESSION serve
reads lines of tab-separated fields from standard input, "wait-for", 1 for
a regular expression (else 0), the timeout in seconds and the text, or
"click", the column and the row; it answers each with a line "0" (done) or
"1" (never shown), and ends at the end of its input.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import time


class TmuxPane:
    """One session of a tmux server of its own (socket named after the
    caller and the process), killed with the server on close()."""

    def __init__(self, name, session="pane", socket=None):
        self.socket = socket or f"dravik-{name}-{os.getpid()}"
        self.session = session

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def tmux(self, *args, check=True):
        # The pane holds UTF-8 whatever the caller's locale says.
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *args],
                              capture_output=True, encoding="utf-8", errors="replace",
                              check=check).stdout

    def start(self, command, columns=80, rows=24, utf8=False):
        """A new session running `command` in a pane of the given size;
        `utf8` tells tmux that the outer terminal takes UTF-8 (-u)."""
        self.tmux(*(["-u"] if utf8 else []), "new-session", "-d", "-s", self.session,
                  "-x", str(columns), "-y", str(rows), command)

    def close(self):
        self.tmux("kill-server", check=False)

    def screen(self, escapes=False):
        """The pane's text; with `escapes`, with its colour and character set
        sequences (capture-pane -e)."""
        return self.tmux("capture-pane", "-p", *(["-e"] if escapes else []), "-t", self.session,
                         check=False)

    def flag(self, name):
        """A pane variable such as alternate_on or mouse_sgr_flag."""
        return self.tmux("display-message", "-p", "-t", self.session, f"#{{{name}}}").strip()

    def keys(self, *keys):
        """Keys by tmux's names (Up, F1, C-w, M-x, BTab ...) or plain text."""
        self.tmux("send-keys", "-t", self.session, *keys)

    def literal(self, text):
        self.tmux("send-keys", "-t", self.session, "-l", text)

    def send_bytes(self, data):
        """Raw bytes as a terminal would send them."""
        self.tmux("send-keys", "-t", self.session, "-H", *[f"{b:02x}" for b in data])

    def click(self, column, row, pause=0.1):
        """A left click on the 0-based cell, as the SGR press and release
        reports (ESC [ < 0 ; column ; row M, then m) a terminal sends."""
        for final in ("M", "m"):
            self.mouse_report(0, column, row, final, pause)

    def shows(self, text, regex=False):
        """Whether the pane shows `text` now; a `regex` is matched with ^ and $
        at the ends of lines."""
        shown = self.screen()
        return bool(re.search(text, shown, re.MULTILINE)) if regex else text in shown

    def wait_for(self, text, timeout=8.0, regex=False):
        """Polls the pane until it shows `text`; returns the screen, or raises
        AssertionError with the screen as it was."""
        deadline = time.monotonic() + timeout
        while True:
            shown = self.screen()
            if (re.search(text, shown, re.MULTILINE) if regex else text in shown):
                return shown
            if time.monotonic() >= deadline:
                raise AssertionError(f"never shown: {text!r}\n--- pane ---\n{shown}")
            time.sleep(0.05)

    def wait_steady(self, escapes=False, timeout=8.0, interval=0.1):
        """The pane's screen once two looks `interval` seconds apart agree: a
        large frame may reach the pane in more than one read.  Raises
        AssertionError when it is still changing at the deadline."""
        deadline = time.monotonic() + timeout
        shown = self.screen(escapes)
        while True:
            time.sleep(interval)
            again = self.screen(escapes)
            if again == shown:
                return shown
            if time.monotonic() >= deadline:
                raise AssertionError(f"the pane never settled in {timeout} s\n--- pane ---\n{self.screen()}")
            shown = again

    def cursor(self):
        """The terminal cursor's (column, row), from 0."""
        x, y = self.tmux("display", "-p", "-t", self.session, "#{cursor_x} #{cursor_y}").split()
        return int(x), int(y)

    def cursor_state(self):
        """The terminal cursor's column and row, and whether it is shown."""
        x, y, shown = self.tmux("display", "-p", "-t", self.session,
                                "#{cursor_x} #{cursor_y} #{cursor_flag}").split()
        return int(x), int(y), shown == "1"

    def wait_cursor(self, column, row, shown=None, timeout=4.0):
        """Polls until the cursor stands on (column, row), and is shown or
        hidden when `shown` says which; raises AssertionError otherwise."""
        def there():
            x, y, visible = self.cursor_state()
            return (x, y) == (column, row) and (shown is None or visible == shown)
        if not wait_until(there, timeout):
            raise AssertionError(f"cursor at {self.cursor_state()}, want ({column}, {row})"
                                 f"{'' if shown is None else ' shown' if shown else ' hidden'}\n"
                                 f"--- pane ---\n{self.screen()}")

    def expect(self, condition, what):
        """Raises AssertionError saying `what`, with the pane, unless
        `condition` holds."""
        if not condition:
            raise AssertionError(f"{what}\n--- pane ---\n{self.screen()}")

    def expect_soon(self, condition, what, timeout=4.0):
        """Polls `condition` (a function) until it holds; raises
        AssertionError saying `what`, with the pane, when it never does."""
        if not wait_until(condition, timeout):
            raise AssertionError(f"{what}\n--- pane ---\n{self.screen()}")

    def settle(self, key, shows, close):
        """Waits until the program has taken everything sent before: sends
        `key`, which opens something that shows `shows`, waits for it, then
        closes it with `close` and waits until it is gone.  Input is read in
        order, so once `shows` is there all that came before has been taken,
        and what it did (or did not do) can be looked at."""
        self.keys(key)
        self.wait_for(shows, timeout=20)
        self.keys(close)
        self.wait_without(shows)

    # The mouse as SGR reports (ESC [ < button ; column ; row M or m), each
    # followed by a short pause so that terminals pass them on one by one.
    def mouse_report(self, code, column, row, final, pause=0.1):
        self.send_bytes(f"\x1b[<{code};{column + 1};{row + 1}{final}".encode())
        time.sleep(pause)

    def mouse_down(self, column, row):
        """The left button pressed on the 0-based cell."""
        self.mouse_report(0, column, row, "M")

    def mouse_drag(self, column, row):
        """The pointer moved to the cell with the left button held."""
        self.mouse_report(32, column, row, "M")

    def mouse_up(self, column, row):
        """The left button released on the cell."""
        self.mouse_report(0, column, row, "m")

    def wheel_toward(self, column, row):
        """One notch of the wheel turned toward the user (down the page)."""
        self.mouse_report(65, column, row, "M")

    def press(self, *names, pause=0.05):
        """Keys one at a time, as a person types them."""
        for name in names:
            self.keys(name)
            time.sleep(pause)

    def wait_without(self, text, timeout=8.0, regex=False):
        """Polls the pane until `text` is gone."""
        deadline = time.monotonic() + timeout
        while self.shows(text, regex):
            if time.monotonic() >= deadline:
                raise AssertionError(f"still shown: {text!r}\n--- pane ---\n{self.screen()}")
            time.sleep(0.05)


def viewer_with_manual(directory, binary, compiler, source):
    """A copy of the viewer in `directory` beside the manual compiled from
    the page source text `source`; returns the copy's path."""
    program = os.path.join(directory, "dravik")
    shutil.copy(binary, program)
    source_path = os.path.join(directory, "manual.dvs")
    with open(source_path, "w") as f:
        f.write(source)
    subprocess.run([compiler, "build", "--no-check", source_path, "-o", os.path.join(directory, "dravik.dat")],
                   check=True)
    return program


def wait_until(condition, timeout=4.0):
    """Polls `condition` (a function) until it holds; returns its last answer."""
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() >= deadline:
            return False
        time.sleep(0.05)
    return True


def serve(pane, requests, answers):
    """The requests of a shell harness, one a line, each answered at once."""
    for line in requests:
        fields = line.rstrip(b"\n").decode("utf-8", "replace").split("\t")
        status = 1
        if fields[0] == "wait-for" and len(fields) == 4:
            try:
                pane.wait_for(fields[3], timeout=float(fields[2]), regex=fields[1] == "1")
                status = 0
            except AssertionError:
                pass
        elif fields[0] == "click" and len(fields) == 3:
            pane.click(int(fields[1]), int(fields[2]))
            status = 0
        answers.write(f"{status}\n")
        answers.flush()
    return 0


def main(argv):
    parser = argparse.ArgumentParser(description="wait for or click on a tmux pane")
    parser.add_argument("socket")
    parser.add_argument("session")
    commands = parser.add_subparsers(dest="command", required=True)
    wait = commands.add_parser("wait-for")
    wait.add_argument("--regex", action="store_true")
    wait.add_argument("--timeout", type=float, default=8.0)
    wait.add_argument("text")
    click = commands.add_parser("click")
    click.add_argument("column", type=int)
    click.add_argument("row", type=int)
    commands.add_parser("serve")
    args = parser.parse_args(argv)

    pane = TmuxPane(None, args.session, socket=args.socket)
    if args.command == "serve":
        return serve(pane, sys.stdin.buffer, sys.stdout)
    if args.command == "click":
        pane.click(args.column, args.row)
        return 0
    # The text as the shell gave it, UTF-8 whatever the locale of the caller.
    text = os.fsencode(args.text).decode("utf-8", "replace")
    try:
        pane.wait_for(text, timeout=args.timeout, regex=args.regex)
    except AssertionError:
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
