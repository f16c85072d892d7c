#!/usr/bin/env python3
"""Runs a full-screen program on a pseudo-terminal and measures it.

The program gets a terminal of a chosen size; the harness types keys at it
with a pause between them, waits until its output has been quiet for a
while, and reports what the program cost: CPU seconds (user + system, read
from /proc while it runs and from its rusage once it has ended), the bytes
it wrote to the terminal, and the time from the start to its first complete
screen (the first quiet point after the start).  Standard library only.

    from terminal_harness import Terminal
    with Terminal(["less", "file.txt"], columns=80, rows=50) as t:
        t.wait_quiet()
        t.type_keys([b"\\x1b[6~"] * 100, pause=0.005)
        t.wait_quiet()
        print(t.cpu_seconds(), t.bytes_written)

Run as a program it measures one command:

    terminal_harness.py [--columns 80 --rows 50 --key PGDN --count 200
                         --pause 0.005 --quit q] -- less file.txt
"""

import argparse
import fcntl
import os
import pty
import select
import signal
import struct
import sys
import termios
import time

# The keys the comparisons type, as an xterm sends them.  Cursor keys have
# two forms: the normal one, and the application-keypad one a program asks
# for with smkx ("\x1b[?1h"); keys_for() picks the form the program set.
KEYS = {
    "PGDN": b"\x1b[6~",
    "PGUP": b"\x1b[5~",
    "DOWN": b"\x1b[B",
    "UP": b"\x1b[A",
    "RIGHT": b"\x1b[C",
    "LEFT": b"\x1b[D",
    "HOME": b"\x1b[H",
    "END": b"\x1b[F",
    "ENTER": b"\r",
    "TAB": b"\t",
    "ESC": b"\x1b",
    "CTRL_X": b"\x18",
    "CTRL_C": b"\x03",
    "CTRL_W": b"\x17",
    "F1": b"\x1bOP",
    "F2": b"\x1bOQ",
}
APPLICATION_CURSOR = {b"\x1b[A": b"\x1bOA", b"\x1b[B": b"\x1bOB",
                      b"\x1b[C": b"\x1bOC", b"\x1b[D": b"\x1bOD",
                      b"\x1b[H": b"\x1bOH", b"\x1b[F": b"\x1bOF"}

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def set_window_size(fd, columns, rows):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))


class Terminal:
    """One program on one pseudo-terminal, for the length of a with-block."""

    def __init__(self, argv, columns=80, rows=50, env=None, cwd=None, term="xterm-256color"):
        self.argv = list(argv)
        self.columns = columns
        self.rows = rows
        self.output = bytearray()
        self.bytes_written = 0
        self.exit_status = None
        self.rusage = None
        self.first_screen_seconds = None
        self._last_cpu = 0.0
        environment = dict(os.environ if env is None else env)
        environment["TERM"] = term
        environment["COLUMNS"] = str(columns)
        environment["LINES"] = str(rows)
        environment.setdefault("LANG", "C.UTF-8")
        self.master, self.slave = pty.openpty()
        set_window_size(self.master, columns, rows)
        # The settings the program found, to tell afterwards whether it put
        # the terminal back as it was.
        self.initial_modes = termios.tcgetattr(self.slave)
        self.started = time.monotonic()
        self.pid = os.fork()
        if self.pid == 0:
            self._exec_child(environment, cwd)
        os.set_blocking(self.master, False)

    def _exec_child(self, environment, cwd):
        try:
            os.setsid()
            fcntl.ioctl(self.slave, termios.TIOCSCTTY, 0)
            for fd in (0, 1, 2):
                os.dup2(self.slave, fd)
            os.close(self.master)
            if self.slave > 2:
                os.close(self.slave)
            if cwd:
                os.chdir(cwd)
            os.execvpe(self.argv[0], self.argv, environment)
        except BaseException as error:  # never return into the parent's code
            os.write(2, f"exec {self.argv[0]}: {error}\n".encode())
        os._exit(127)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    # --- output -----------------------------------------------------------

    def _drain(self, timeout):
        """Reads what is waiting (waiting up to `timeout`); bytes read."""
        ready, _, _ = select.select([self.master], [], [], max(0.0, timeout))
        if not ready:
            return 0
        total = 0
        while True:
            try:
                chunk = os.read(self.master, 65536)
            except (BlockingIOError, InterruptedError):
                break
            except OSError:  # EIO: the last writer has gone
                break
            if not chunk:
                break
            total += len(chunk)
            self.output += chunk
            if len(self.output) > (4 << 20):  # keep the tail for answers
                del self.output[: len(self.output) - (1 << 20)]
        self.bytes_written += total
        return total

    def wait_quiet(self, quiet=0.25, timeout=30.0):
        """Reads until no byte came for `quiet` seconds or the program ended.
        Returns the time of the last byte, in seconds since the start; the
        first call after the start also records it as the first screen."""
        deadline = time.monotonic() + timeout
        last = time.monotonic()
        while True:
            now = time.monotonic()
            if now - last >= quiet or now >= deadline:
                break
            if self._drain(min(quiet - (now - last), deadline - now)):
                last = time.monotonic()
            elif not self.alive():
                break
        at = last - self.started
        if self.first_screen_seconds is None:
            self.first_screen_seconds = at
        return at

    def wait_for(self, text, timeout=30.0):
        """Reads until `text` has appeared in the output; True if it did."""
        deadline = time.monotonic() + timeout
        while text not in self.output:
            left = deadline - time.monotonic()
            if left <= 0 or not self.alive():
                self._drain(0)
                return text in self.output
            self._drain(min(left, 0.05))
        return True

    def discard_output(self):
        self.output.clear()

    # --- input ------------------------------------------------------------

    def keys_for(self, key):
        """The key in the cursor-key form the program has asked for."""
        tail = bytes(self.output[-65536:])
        application = tail.rfind(b"\x1b[?1h") > tail.rfind(b"\x1b[?1l")
        return APPLICATION_CURSOR.get(key, key) if application else key

    def type_keys(self, keys, pause=0.0):
        """Types each key string, reading output meanwhile so that the
        program never blocks on a full terminal."""
        for key in keys:
            self.send(key)
            end = time.monotonic() + pause
            while True:
                self._drain(0)
                left = end - time.monotonic()
                if left <= 0:
                    break
                self._drain(left)

    def send(self, data):
        view = memoryview(data)
        while view:
            try:
                written = os.write(self.master, view)
                view = view[written:]
            except BlockingIOError:
                self._drain(0.01)

    def resize(self, columns, rows):
        """Changes the window size; the kernel sends SIGWINCH to the program."""
        self.columns, self.rows = columns, rows
        set_window_size(self.master, columns, rows)

    # --- the process ------------------------------------------------------

    def alive(self):
        if self.exit_status is not None:
            return False
        pid, status, usage = os.wait4(self.pid, os.WNOHANG)
        if pid == 0:
            return True
        self.exit_status = status
        self.rusage = usage
        return False

    def cpu_seconds(self):
        """User + system CPU seconds of the program so far."""
        if self.alive():
            try:
                with open(f"/proc/{self.pid}/stat") as stat:
                    fields = stat.read().rsplit(")", 1)[1].split()
                # Fields 14 and 15 of the file (utime, stime), in clock ticks;
                # fields[0] here is field 3.
                self._last_cpu = (int(fields[11]) + int(fields[12])) / CLOCK_TICKS
            except (OSError, IndexError, ValueError):
                pass
            return self._last_cpu
        return self.rusage.ru_utime + self.rusage.ru_stime

    def wait_exit(self, timeout=10.0):
        """Waits for the program to end, reading its output; True if it did."""
        deadline = time.monotonic() + timeout
        while self.alive() and time.monotonic() < deadline:
            self._drain(0.02)
        self._drain(0)
        return not self.alive()

    def exit_code(self):
        if self.exit_status is None:
            return None
        if os.WIFEXITED(self.exit_status):
            return os.WEXITSTATUS(self.exit_status)
        return -os.WTERMSIG(self.exit_status)

    def modes_restored(self):
        """True when the terminal's modes are as the program found them:
        a program that leaves it in raw mode fails this."""
        now = termios.tcgetattr(self.slave)
        # Compare the flag words (input, output, control, local); the speeds
        # and control characters are not changed by these programs.
        return now[:4] == self.initial_modes[:4]

    def close(self):
        if self.alive():
            try:
                os.kill(self.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            if not self.wait_exit(2.0):
                os.kill(self.pid, signal.SIGKILL)
                self.wait_exit(2.0)
        for fd in (self.master, self.slave):
            try:
                os.close(fd)
            except OSError:
                pass
        self.master = self.slave = -1


def measure(argv, keys, columns=80, rows=50, pause=0.0, quit_keys=(b"q",), quiet=0.25, cwd=None):
    """Starts the program, waits for its first screen, types the keys, waits
    until it is quiet again and quits it.  Returns a dict of figures: the
    CPU seconds and terminal bytes of the key phase alone, the first screen
    time, and whether the program ended and gave the terminal back."""
    with Terminal(argv, columns, rows, cwd=cwd) as t:
        first = t.wait_quiet(quiet=quiet)
        cpu_before = t.cpu_seconds()
        bytes_before = t.bytes_written
        keys = [t.keys_for(k) for k in keys]
        typing_started = time.monotonic()
        t.type_keys(keys, pause)
        t.wait_quiet(quiet=quiet, timeout=120)
        wall = time.monotonic() - typing_started
        written = t.bytes_written - bytes_before
        for key in quit_keys:
            t.send(key)
            t.type_keys([], 0.05)
        ended = t.wait_exit(5.0)
        # The rusage of the ended program is exact; /proc counts in clock
        # ticks, so the start-up share subtracted here is the coarse part.
        total_cpu = t.cpu_seconds()
        cpu = max(0.0, total_cpu - cpu_before)
        return {
            "first_screen_s": first,
            "cpu_s": cpu,
            "total_cpu_s": total_cpu,
            "bytes": written,
            "wall_s": wall,
            "ended": ended,
            "exit_code": t.exit_code(),
            "modes_restored": ended and t.modes_restored(),
        }


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--columns", type=int, default=80)
    parser.add_argument("--rows", type=int, default=50)
    parser.add_argument("--key", default="PGDN", help="one of " + ", ".join(KEYS))
    parser.add_argument("--count", type=int, default=100)
    parser.add_argument("--pause", type=float, default=0.005, help="seconds between keys")
    parser.add_argument("--quit", default="q", help="what quits the program, e.g. q or CTRL_X")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no command given")
    quit_key = KEYS.get(args.quit, args.quit.encode())
    figures = measure(command, [KEYS[args.key]] * args.count, args.columns, args.rows,
                      args.pause, (quit_key,))
    for name, value in figures.items():
        print(f"{name:16} {value:.4f}" if isinstance(value, float) else f"{name:16} {value}")
    return 0 if figures["ended"] and figures["modes_restored"] else 1


if __name__ == "__main__":
    sys.exit(main())
