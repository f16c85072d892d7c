#!/usr/bin/env python3
"""The viewer at its limits, on a real pseudo-terminal.

    limits_test.py BUILD_DIR|DRAVIK [--only NAME]... [--verbose]
    limits_test.py --list

Each case starts BUILD_DIR/dravik, or the DRAVIK binary named (a copy, beside a help file made for the
case), drives it with keys, resizes or broken files, and checks that it
ends the documented way: with its exit status, within its time, and with
the terminal's modes given back as it found them (a viewer that dies in raw
mode fails here).  Cases that need root (a full file system, a user who
may not write) are skipped without it.  Exit status 0 when every case that
ran passed, 77 when every case asked for was skipped.  The test suite runs
each case as a test of its own (--only NAME), side by side.
"""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from terminal_harness import KEYS, Terminal  # noqa: E402

SIGNATURE = b"Zandrelic Manual\r\n\x1a\x00"
CTRL_X = KEYS["CTRL_X"]


def help_file(pages):
    """The bytes of a plain help file: header, NAME, INDX, then the pages,
    one index entry per (name, text) pair.  Returns the bytes and the
    offsets of its chunk boundaries."""
    blob = b"".join(name + b"\0" for name, _ in pages)
    names = b"NAME" + struct.pack("<i", len(blob)) + blob
    entries, body, name_at, boundaries = b"", b"", 0, []
    for name, text in pages:
        entries += struct.pack("<ii", name_at, len(body))
        name_at += len(name) + 1
        body += b"PAGE" + struct.pack("<i", len(text)) + text
    index = b"INDX" + struct.pack("<i", len(pages)) + entries
    names_at = 36
    index_at = names_at + len(names)
    page_base = index_at + len(index)
    header = SIGNATURE + struct.pack("<iiii", index_at, names_at, page_base, 0)
    at = page_base
    for _, text in pages:
        boundaries.append(at)
        at += 8 + len(text)
    boundaries = [0, 20, 36, names_at + 8, index_at, index_at + 8, *boundaries, at]
    return header + names + index + body, boundaries


class Case:
    def __init__(self, build, work, verbose):
        self.build, self.work, self.verbose = build, work, verbose
        self.notes = []

    def viewer(self, data, label, gzip_it=False):
        """A directory with a copy of dravik and `data` as dravik.dat."""
        d = tempfile.mkdtemp(prefix=label + "-", dir=self.work)
        os.chmod(d, 0o755)
        shutil.copy2(self.build, os.path.join(d, "dravik"))
        path = os.path.join(d, "dravik.dat")
        if gzip_it:
            import gzip
            with gzip.open(path, "wb") as f:
                f.write(data)
        else:
            with open(path, "wb") as f:
                f.write(data)
        with open(os.path.join(d, "dravik.txt"), "wb") as f:
            f.write(b"The viewer's own help.\r\n")
        return os.path.join(d, "dravik")

    def note(self, text):
        self.notes.append(text)
        if self.verbose:
            print("   ", text)

    def run(self, argv, keys=(), pause=0.002, columns=80, rows=50, quit_keys=(CTRL_X,),
            cwd=None, limit=30.0, during=None, shown=None):
        """Starts the program, waits for its first screen, types the keys,
        calls during(terminal) if given, quits; checks it ended with status
        0 within `limit` seconds and gave the terminal back.  Returns the
        terminal (closed) for more checks."""
        started = time.monotonic()
        with Terminal(argv, columns, rows, cwd=cwd) as t:
            if shown is not None:
                check(t.wait_for(shown, limit), f"{shown!r} never shown")
            t.wait_quiet(timeout=limit)
            t.type_keys([t.keys_for(k) for k in keys], pause)
            if during:
                during(t)
            t.wait_quiet(timeout=limit)
            t.type_keys(quit_keys, 0.05)
            ended = t.wait_exit(limit)
            took = time.monotonic() - started
            check(ended, f"did not end within {limit:g} s of the quit key (hang)")
            check(t.exit_code() == 0, f"exit status {t.exit_code()}")
            check(t.modes_restored(), "terminal modes not restored")
            self.note(f"ended with 0 after {took:.2f} s, {t.bytes_written} bytes written")
            return t


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def pad_page(lines):
    return b"\r\n".join(lines)


TOC = pad_page([b"Contents", b"\x10Other\x02the other page\x17", b"\x10#end\x02to the end\x17",
                b"\x10http://example.org\x02web\x17", b"\x10Missing\x02a missing page\x17",
                b"\x10\x1dend\x17The end"])
SMALL = [(b"DocToc", TOC), (b"Other", b"The other page.\r\n\x10DocToc\x02back\x17")]
WALK = [KEYS[k] for k in ("PGDN", "END", "DOWN", "TAB", "RIGHT", "PGUP", "HOME", "UP")]


# --- the cases ---------------------------------------------------------------

def first_screen_output(argv, shown):
    """Everything the viewer writes up to the quiet point after `shown`."""
    with Terminal(argv) as t:
        check(t.wait_for(shown, 60), f"{shown!r} never shown")
        t.wait_quiet(quiet=0.5, timeout=60)
        out = bytes(t.output)
        t.type_keys([CTRL_X], 0.05)
        t.wait_exit(10)
    return out


def case_huge_page(c):
    """A page of 50 MB: first screen, then to its end and back.  Its first
    screen, shown before the rest of its lines are found, is written as
    the one frame a short page with the same first lines gets."""
    line = b"a line of the big page with a \x10Other\x02link\x17 in the middle of it"
    page = b"\r\n".join([line] * (50_000_000 // (len(line) + 2)))
    data, _ = help_file([(b"DocToc", page), (b"Other", b"other")])
    huge = c.viewer(data, "huge")
    keys = [b"\x1b[1;5F", b"\x1b[5~", b"\x1b[1;5H", b"\x1b[6~", b"\t", b"\x1b[Z"]
    c.run([huge], keys, pause=0.05, limit=60, shown=b"in the middle of it")
    short, _ = help_file([(b"DocToc", b"\r\n".join([line] * 100)), (b"Other", b"other")])
    first = first_screen_output([huge], b"in the middle of it")
    check(first == first_screen_output([c.viewer(short, "short")], b"in the middle of it"),
          "the first screen of the big page is written otherwise than a short page's")
    c.note(f"first screen: {len(first)} bytes, as for a short page")


def case_long_line(c):
    """One line of 1 MB: End, then right past the column limit, then back."""
    # Not one byte over and over: a run of one byte reaches a terminal
    # with REP as the byte and a count.
    page = b"0123456789" * ((1 << 20) // 10) + b"\r\nsecond line"
    data, _ = help_file([(b"DocToc", page)])
    keys = [KEYS["END"]] + [b"\x1b[6;5~"] * 20 + [KEYS["RIGHT"]] * 50 + [KEYS["HOME"], b"\x1b[5;5~"]
    c.run([c.viewer(data, "line")], keys, shown=b"0123456789")


def case_many_links(c):
    """100,000 links on one line: Tab and Shift+Tab through them, letters."""
    page = b"".join(b"\x10Other\x02ab\x17 " for _ in range(100_000))
    data, _ = help_file([(b"DocToc", page), (b"Other", b"other")])
    keys = [b"\t"] * 400 + [b"\x1b[Z"] * 400 + [b"a", b"b", KEYS["END"], b"\t", b"\x1b[Z"]
    c.run([c.viewer(data, "links")], keys, pause=0.001, shown=b"ab")


def case_truncated(c):
    """The help file cut at every chunk boundary and one byte either side:
    the viewer either refuses it with the message and status 1, leaving the
    terminal alone, or starts and leaves cleanly.  The cuts run side by
    side: each one mostly waits for the viewer to fall quiet."""
    data, boundaries = help_file(SMALL)
    cuts = sorted({b + d for b in boundaries for d in (-1, 0, 1) if 0 <= b + d <= len(data)})

    def one_cut(gz, cut, viewer):
        with Terminal([viewer]) as t:
            t.wait_quiet(quiet=0.3)
            if not t.alive():
                text = bytes(t.output)
                check(t.exit_code() == 1, f"cut at {cut}: exit {t.exit_code()} without a screen")
                check(b"unable to open help file" in text, f"cut at {cut}: no message, got {text[:80]!r}")
                check(t.modes_restored(), f"cut at {cut}: terminal modes changed")
                return "refused"
            # Tab and Enter follow the first link; when its page was cut
            # off, the "Page not found" notice holds the keys until Enter.
            t.type_keys([KEYS["TAB"], KEYS["ENTER"], KEYS["PGDN"]], 0.02)
            t.wait_quiet()
            notice = b"Page not found" in bytes(t.output)
            if notice:
                t.type_keys([KEYS["ENTER"]], 0.02)
            t.type_keys([CTRL_X], 0.02)
            check(t.wait_exit(10), f"cut at {cut}: no exit (hang)")
            check(t.exit_code() == 0, f"cut at {cut}: exit {t.exit_code()}")
            check(t.modes_restored(), f"cut at {cut}: terminal modes not restored")
            return "notice" if notice else "started"

    # Every copy of the program is written before the first one starts: a
    # fork while another thread still writes a copy would hold that copy
    # open for writing, and its exec would fail (ETXTBSY).
    viewers = {(gz, cut): c.viewer(data[:cut], f"cut{cut}{'z' if gz else ''}", gzip_it=gz)
               for gz in (False, True) for cut in cuts}
    from concurrent.futures import ThreadPoolExecutor
    with ThreadPoolExecutor(max_workers=8) as pool:
        results = {gz: [pool.submit(one_cut, gz, cut, viewers[gz, cut]) for cut in cuts]
                   for gz in (False, True)}
        for gz, futures in results.items():
            outcomes = [f.result() for f in futures]  # the first failure is raised here
            refused, notices = outcomes.count("refused"), outcomes.count("notice")
            started = len(outcomes) - refused
            c.note(f"{'gzip' if gz else 'plain'}: {len(cuts)} cuts, {refused} refused with the message, "
                   f"{started} started and ended with 0 ({notices} of them said "
                   f"\"Page not found\" for the cut-off page)")


def case_tiny_terminal(c):
    """A terminal of 20 x 8: every key of the view, a dialog, and out."""
    data, _ = help_file(SMALL)
    keys = WALK + [KEYS["TAB"], KEYS["ENTER"], b"\x7f", KEYS["F1"], KEYS["F2"], KEYS["ESC"], KEYS["ESC"]]
    c.run([c.viewer(data, "tiny")], keys, pause=0.02, columns=20, rows=8)


def case_resize_storm(c):
    """The window resized every 3 ms for 3 s while keys arrive."""
    page = pad_page([b"line %d \x10Other\x02link\x17" % n for n in range(2000)])
    data, _ = help_file([(b"DocToc", page), (b"Other", b"other")])
    sizes = [(80, 50), (20, 8), (132, 43), (1, 1), (300, 100), (40, 12)]

    def storm(t):
        end = time.monotonic() + 3.0
        n = 0
        while time.monotonic() < end:
            t.resize(*sizes[n % len(sizes)])
            t.type_keys([WALK[n % len(WALK)]], 0.003)
            n += 1
        t.resize(80, 50)
        c.note(f"{n} resizes")

    c.run([c.viewer(data, "resize")], during=storm)


def case_key_burst(c):
    """5,000 keys in one write, then the quit key: all are read and the
    viewer still leaves at once."""
    page = pad_page([b"line %d \x10Other\x02link\x17" % n for n in range(10_000)])
    data, _ = help_file([(b"DocToc", page), (b"Other", b"other \x10DocToc\x02back\x17")])
    burst = b"".join(WALK[n % len(WALK)] for n in range(5000))
    burst += b"\t\r\x7f" * 100  # follow and go back
    c.run([c.viewer(data, "burst")], [burst], limit=30)


def save_keys():
    """Ctrl+W, OK on the proposed name, and Enter on what follows (the
    overwrite question or the error notice)."""
    return [KEYS["CTRL_W"], KEYS["ENTER"], KEYS["ENTER"], KEYS["ENTER"]]


def saved_screen_shows(t, text):
    return text in bytes(t.output)


def case_save_dev_full(c):
    """Save onto a file that is /dev/full: the write fails and says so."""
    data, _ = help_file(SMALL)
    cwd = tempfile.mkdtemp(dir=c.work)
    os.symlink("/dev/full", os.path.join(cwd, "DocToc.txt"))
    with Terminal([c.viewer(data, "devfull")], cwd=cwd) as t:
        t.wait_quiet()
        t.type_keys(save_keys()[:3], 0.2)
        t.wait_quiet()
        shown = saved_screen_shows(t, b"Error writing topic file.")
        t.type_keys([KEYS["ENTER"], CTRL_X], 0.1)
        check(t.wait_exit(10) and t.exit_code() == 0, "did not leave with 0")
        check(t.modes_restored(), "terminal modes not restored")
    check(shown, "no \"Error writing topic file.\" notice for /dev/full")
    c.note("the write error notice was shown; the viewer went on and left with 0")


def case_save_full_fs(c):
    """Save into a full file system (a 16 kB tmpfs, filled up first), once
    as a new file and once over an existing one (the overwrite question)."""
    if os.geteuid() != 0:
        raise Skip("needs root to mount a tmpfs")
    mount = tempfile.mkdtemp(dir=c.work)
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=16k", "tmpfs", mount],
                      stderr=subprocess.DEVNULL).returncode != 0:
        raise Skip("mount -t tmpfs failed")
    try:
        page = pad_page([b"text to save %d" % n for n in range(3000)])
        data, _ = help_file([(b"DocToc", page)])
        viewer = c.viewer(data, "fullfs")
        for existing in (False, True):
            target = os.path.join(mount, "DocToc.txt")
            for leftover in (target, os.path.join(mount, "filler")):
                if os.path.exists(leftover):
                    os.remove(leftover)
            old = b"the text saved before\n"
            if existing:
                with open(target, "wb") as f:
                    f.write(old)
            fd = os.open(os.path.join(mount, "filler"), os.O_WRONLY | os.O_CREAT)
            try:
                while os.write(fd, b"\0" * 512) > 0:
                    pass
            except OSError:
                pass
            os.close(fd)
            keys = [KEYS["CTRL_W"], KEYS["ENTER"]] + ([KEYS["ENTER"]] if existing else [])
            with Terminal([viewer], cwd=mount) as t:
                check(t.wait_for(b"Zandrelic Manual", 10), "no first screen")
                t.wait_quiet()
                t.type_keys(keys, 0.3)
                shown = t.wait_for(b"Error writing topic file.", 5)
                t.type_keys([KEYS["ENTER"], CTRL_X], 0.1)
                check(t.wait_exit(10) and t.exit_code() == 0, "did not leave with 0")
                check(t.modes_restored(), "terminal modes not restored")
            check(shown, "no \"Error writing topic file.\" notice on a full file system")
            kind = "over an existing file" if existing else "as a new file"
            # A failed save replaces nothing: the old file stays whole, and
            # a new one is not left half written.
            left = None
            if os.path.exists(target):
                with open(target, "rb") as f:
                    left = f.read()
            if existing:
                check(left == old, f"{kind}: the old text was lost ({left!r:.60})")
                c.note(f"{kind}: notice shown; the old text intact")
            else:
                check(left is None, f"{kind}: a partial file of {len(left or b'')} bytes was left")
                c.note(f"{kind}: notice shown, no file left behind")
            leftovers = [n for n in os.listdir(mount) if n.startswith("DocToc.txt.")]
            check(not leftovers, f"{kind}: temporary files left: {leftovers}")
    finally:
        subprocess.run(["umount", mount])


def case_save_no_permission(c):
    """Save into a directory the user may not write: the viewer runs as an
    ordinary user (nobody) there."""
    if os.geteuid() != 0 or shutil.which("setpriv") is None:
        raise Skip("needs root and setpriv to run as another user")
    data, _ = help_file(SMALL)
    viewer = c.viewer(data, "noperm")
    os.chmod(c.work, 0o755)
    for p in (os.path.dirname(viewer), viewer, os.path.join(os.path.dirname(viewer), "dravik.dat"),
              os.path.join(os.path.dirname(viewer), "dravik.txt")):
        os.chmod(p, 0o755)
    cwd = tempfile.mkdtemp(dir=c.work)
    os.chmod(cwd, 0o555)
    argv = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", viewer]
    with Terminal(argv, cwd=cwd) as t:
        t.wait_quiet()
        t.type_keys([KEYS["CTRL_W"], KEYS["ENTER"]], 0.3)
        t.wait_quiet()
        shown = saved_screen_shows(t, b"Error writing topic file.")
        t.type_keys([KEYS["ENTER"], CTRL_X], 0.1)
        check(t.wait_exit(10) and t.exit_code() == 0, "did not leave with 0")
        check(t.modes_restored(), "terminal modes not restored")
    check(shown, "no \"Error writing topic file.\" notice in a read-only directory")
    check(not os.path.exists(os.path.join(cwd, "DocToc.txt")), "a file appeared")
    c.note("notice shown, nothing written")


def case_hangup(c):
    """The terminal goes away under the viewer: it must end, not spin."""
    data, _ = help_file(SMALL)
    t = Terminal([c.viewer(data, "hangup")])
    try:
        t.wait_quiet()
        os.close(t.master)
        t.master = os.open("/dev/null", os.O_RDWR)  # keep close() harmless
        deadline = time.monotonic() + 5
        while t.alive() and time.monotonic() < deadline:
            time.sleep(0.05)
        check(not t.alive(), "still running 5 s after its terminal closed")
        c.note(f"ended with status {t.exit_code()} after the hangup")
    finally:
        t.close()


def case_signals(c):
    """Ctrl+Z, then SIGTERM.  The harness starts the viewer as a session
    leader, an orphaned process group, where the kernel discards a stop
    signal: so Ctrl+Z must leave the viewer running with the terminal taken
    back and the keys working.  SIGTERM must give the terminal back before
    the viewer dies of it."""
    import signal
    data, _ = help_file(SMALL)
    viewer = c.viewer(data, "signals")
    with Terminal([viewer]) as t:
        check(t.wait_for(b"Zandrelic Manual", 10), "no first screen")
        t.wait_quiet()
        t.send(b"\x1a")
        t.wait_quiet(quiet=0.5)
        check(t.alive(), "Ctrl+Z ended the viewer")
        check(not t.modes_restored(), "after Ctrl+Z the viewer did not take the terminal back")
        t.discard_output()
        t.type_keys([KEYS["F1"]], 0.05)
        t.wait_quiet()
        check(b"own help" in bytes(t.output), "keys after Ctrl+Z do nothing")
        t.type_keys([CTRL_X], 0.05)
        check(t.wait_exit(5) and t.exit_code() == 0, f"exit {t.exit_code()} after Ctrl+Z")
        check(t.modes_restored(), "terminal modes not restored after Ctrl+Z and leaving")
    with Terminal([viewer]) as t:
        check(t.wait_for(b"Zandrelic Manual", 10), "no first screen")
        os.kill(t.pid, signal.SIGTERM)
        check(t.wait_exit(5), "SIGTERM did not end the viewer")
        check(t.modes_restored(), "terminal left in the viewer's modes after SIGTERM")
        c.note(f"Ctrl+Z (stop discarded) keeps the viewer working; SIGTERM: status {t.exit_code()}, "
               "modes restored")
    # A fault: the terminal comes back first, then a word on what happened.
    with Terminal([viewer]) as t:
        check(t.wait_for(b"Zandrelic Manual", 10), "no first screen")
        t.wait_quiet()
        os.kill(t.pid, signal.SIGSEGV)
        check(t.wait_exit(5), "SIGSEGV did not end the viewer")
        t.wait_quiet(quiet=0.2, timeout=2)
        check(t.modes_restored(), "terminal left in the viewer's modes after SIGSEGV")
        out = bytes(t.output)
        said = out.rfind(b"dravik: ended by SIGSEGV")
        check(said > out.rfind(b"\x1b[?1049l") >= 0, "no message after the terminal was restored")
        c.note("SIGSEGV: terminal restored, then the message")


def case_huge_terminal(c):
    """Terminals of 20000 x 20000 and 65535 x 65535: the viewer draws in
    their top-left 2048 x 1024 cells, stays small and leaves with 0."""
    data, _ = help_file(SMALL)
    viewer = c.viewer(data, "huge")
    for size in (20000, 65535):
        t = c.run([viewer], WALK, columns=size, rows=size, shown=b"Zandrelic Manual")
        check(t.bytes_written < 16 << 20, f"{t.bytes_written} bytes written at {size} x {size}")
        c.note(f"{size} x {size}: {t.bytes_written} bytes written in all")


class Skip(Exception):
    pass


SKIPPED = 77  # the exit status for "nothing ran", CTest's SKIP_RETURN_CODE


CASES = [case_huge_page, case_long_line, case_many_links, case_truncated, case_tiny_terminal,
         case_resize_storm, case_key_burst, case_save_dev_full, case_save_full_fs,
         case_save_no_permission, case_signals, case_hangup, case_huge_terminal]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", nargs="?", help="the build directory, or the dravik binary")
    parser.add_argument("--only", action="append", default=[], metavar="NAME",
                        help="run only this case (may be repeated)")
    parser.add_argument("--list", action="store_true", help="print the case names and stop")
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()
    names = [case.__name__[5:] for case in CASES]
    if args.list:
        print("\n".join(names))
        return 0
    unknown = [name for name in args.only if name not in names]
    if unknown:
        sys.exit(f"no such case: {', '.join(unknown)} (the cases: {', '.join(names)})")
    if args.build is None:
        parser.error("the build directory or the dravik binary is needed")
    build = os.path.abspath(args.build)
    if os.path.isdir(build):
        build = os.path.join(build, "dravik")
    if not os.access(build, os.X_OK):
        sys.exit(f"{build} is not built")
    failed = ran = 0
    with tempfile.TemporaryDirectory(prefix="dravik-limits-") as work:
        os.chmod(work, 0o755)
        for case in CASES:
            name = case.__name__[5:]
            if args.only and name not in args.only:
                continue
            c = Case(build, work, args.verbose)
            started = time.monotonic()
            try:
                case(c)
                status = "ok"
                ran += 1
            except Skip as why:
                status = f"skipped ({why})"
            except Failure as why:
                status = f"FAILED: {why}"
                failed += 1
                ran += 1
            except Exception:
                status = "FAILED: " + traceback.format_exc()
                failed += 1
                ran += 1
            print(f"{name:20} {status} [{time.monotonic() - started:.1f} s]"
                  + "".join(f"\n    {n}" for n in c.notes if not args.verbose))
    if failed:
        return 1
    # Every case asked for was skipped: the test runner reports a skip.
    return 0 if ran else SKIPPED


if __name__ == "__main__":
    sys.exit(main())
