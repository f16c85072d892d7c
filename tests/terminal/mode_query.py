#!/usr/bin/env python3
"""Asks the terminal on /dev/tty, by DECRQM, for each private mode named on
the command line and prints "mode=value" for each (value as the terminal
answers: 0 unknown to it, 1 set, 2 reset, 3 always set, 4 always reset;
"none" where no answer came), then "end".  A DA1 question after the others
marks the end of the answers, so the wait is for that, with a deadline."""
import os
import re
import select
import sys
import termios
import time
import tty

DEADLINE = 10.0


def main():
    modes = [int(m) for m in sys.argv[1:]]
    fd = os.open("/dev/tty", os.O_RDWR)
    saved = termios.tcgetattr(fd)
    answers = b""
    try:
        tty.setraw(fd)
        os.write(fd, b"".join(b"\x1b[?%d$p" % m for m in modes) + b"\x1b[c")
        end = time.monotonic() + DEADLINE
        while not re.search(rb"\x1b\[\?[0-9;]*c", answers) and time.monotonic() < end:
            ready, _, _ = select.select([fd], [], [], 0.1)
            if ready:
                answers += os.read(fd, 1024)
    finally:
        termios.tcsetattr(fd, termios.TCSADRAIN, saved)
    found = {int(m): v.decode() for m, v in re.findall(rb"\x1b\[\?(\d+);(\d+)\$y", answers)}
    for mode in modes:
        print(f"{mode}={found.get(mode, 'none')}")
    print("end")


if __name__ == "__main__":
    main()
