#!/usr/bin/env python3
"""The big page beside less and zless, on the machine's info manuals.

One page of about 50 MB (the manuals' text repeated, with its links), stored
plain and gzip-compressed, on a pseudo-terminal of 80 x 50:

- the first screen (the first quiet point of the output, 1 s quiet) and the
  peak RSS, dravik on the plain and the gzip help file against less on the
  page's text and zless on its `gzip -6` form;
- Back and Forward within the compressed page: Tab and Enter follow its
  first link to a small page, Backspace goes back to the big page, Ctrl+F
  forward again; each figure is the time from the key to the last byte it
  caused;
- a resize from 80 x 50 to 100 x 60 and back: the bytes written for it,
  dravik against less on the same text.

    python3 bench/big_page.py BUILD [--before OLD_BUILD] [--runs 5]

Every program takes its turn within each run; the figures are medians.
"""

import argparse
import gzip
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from terminal_harness import KEYS, Terminal  # noqa: E402

PAGE_BYTES = 50_000_000
SIZE = (80, 50)
QUIT_DRAVIK = [KEYS["CTRL_X"]]
BACK = b"\x7f"
FORWARD = b"\x06"


def run_checked(argv, **kw):
    return subprocess.run(argv, check=True, stdout=subprocess.PIPE, **kw).stdout


def make_files(tools, work):
    """The page source, its plain and gzip help files (made by `tools`'
    dravikc at its default level) and the peers' text and .gz."""
    source = os.path.join(work, "big.page")
    run_checked([sys.executable, os.path.join(HERE, "info_to_help.py"), "-o", source,
                 "--repeat-bytes", str(PAGE_BYTES)])
    dravikc = os.path.join(tools, "dravikc")
    plain, packed = os.path.join(work, "big.dat"), os.path.join(work, "big.daz")
    run_checked([dravikc, "build", "--no-check", source, "-o", plain])
    run_checked([dravikc, "build", "--no-check", "--gzip", source, "-o", packed])
    text = os.path.join(work, "big.txt")
    with open(text, "wb") as f:
        f.write(run_checked([dravikc, "cat", plain, "DocToc"]))
    with open(text, "rb") as src, gzip.open(text + ".gz", "wb", compresslevel=6) as out:
        shutil.copyfileobj(src, out)
    return plain, packed, text


def viewer(build, work, help_file, label):
    """A directory with a copy of the viewer beside the help file."""
    where = os.path.join(work, label)
    os.makedirs(where, exist_ok=True)
    shutil.copy(os.path.join(build, "dravik"), where)
    name = "dravik.daz" if help_file.endswith(".daz") else "dravik.dat"
    for old in ("dravik.dat", "dravik.daz"):
        if os.path.exists(os.path.join(where, old)):
            os.remove(os.path.join(where, old))
    os.symlink(help_file, os.path.join(where, name))
    return [os.path.join(where, "dravik")]


def quit_program(t, keys):
    for key in keys:
        t.send(key)
        t.type_keys([], 0.05)
    t.wait_exit(10)


def first_screen(argv, quit_keys):
    """Time to the first screen and the peak RSS in bytes."""
    with Terminal(argv, *SIZE) as t:
        first = t.wait_quiet(quiet=1.0, timeout=60)
        quit_program(t, quit_keys)
        return first, (t.rusage.ru_maxrss * 1024 if t.rusage else 0)


def key_latency(t, key):
    """Seconds from sending `key` to the last byte it caused."""
    import time
    t.send(key)
    sent = time.monotonic()
    return max(0.0, t.wait_quiet(quiet=0.5, timeout=60) + t.started - sent)


def back_and_forward(argv):
    with Terminal(argv, *SIZE) as t:
        t.wait_quiet(quiet=1.0, timeout=60)
        t.send(KEYS["TAB"])
        t.wait_quiet(quiet=0.3)
        key_latency(t, KEYS["ENTER"])
        back = key_latency(t, BACK)
        forward = key_latency(t, FORWARD)
        back_again = key_latency(t, BACK)
        quit_program(t, QUIT_DRAVIK)
        return back, forward, back_again


def resize_bytes(argv, quit_keys):
    """Bytes written for a resize to 100 x 60 and for the one back."""
    with Terminal(argv, *SIZE) as t:
        t.wait_quiet(quiet=1.0, timeout=60)
        before = t.bytes_written
        t.resize(100, 60)
        t.wait_quiet(quiet=0.5)
        grown = t.bytes_written - before
        before = t.bytes_written
        t.resize(*SIZE)
        t.wait_quiet(quiet=0.5)
        shrunk = t.bytes_written - before
        quit_program(t, quit_keys)
        return grown, shrunk


def median(values):
    values = sorted(v for v in values if v is not None)
    return values[len(values) // 2] if values else None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", help="build directory with dravik and dravikc")
    parser.add_argument("--before", metavar="DIR", help="an earlier build, measured in the same runs")
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    builds = {"dravik": build}
    if args.before:
        builds["before"] = os.path.abspath(args.before)
    work = tempfile.mkdtemp(prefix="dravik-big-")
    try:
        plain, packed, text = make_files(build, work)
        viewers = {(name, kind): viewer(b, work, f, f"{name}-{kind}")
                   for name, b in builds.items() for kind, f in (("plain", plain), ("gzip", packed))}
        figures = {}

        def add(key, value):
            figures.setdefault(key, []).append(value)

        for run in range(args.runs):
            for (name, kind), argv in viewers.items():
                first, rss = first_screen(argv, QUIT_DRAVIK)
                add((name, kind, "first"), first)
                add((name, kind, "rss"), rss)
                if kind == "gzip":
                    back, forward, again = back_and_forward(argv)
                    add((name, kind, "back"), back)
                    add((name, kind, "forward"), forward)
                    add((name, kind, "back again"), again)
                if kind == "plain":
                    grown, shrunk = resize_bytes(argv, QUIT_DRAVIK)
                    add((name, kind, "grow"), grown)
                    add((name, kind, "shrink"), shrunk)
            for peer, kind, argv in (("less", "plain", ["less", text]), ("zless", "gzip", ["zless", text + ".gz"])):
                first, rss = first_screen(argv, [b"q"])
                add((peer, kind, "first"), first)
                add((peer, kind, "rss"), rss)
                if peer == "less":
                    grown, shrunk = resize_bytes(argv, [b"q"])
                    add((peer, kind, "grow"), grown)
                    add((peer, kind, "shrink"), shrunk)
            print(f"run {run + 1}/{args.runs} done", file=sys.stderr)

        page = os.path.getsize(text)
        print(f"page: {page / 1e6:.1f} MB of text, {os.path.getsize(packed) / 1e6:.1f} MB as help file .daz; "
              f"medians of {args.runs}")
        peer_of = {"plain": "less", "gzip": "zless"}
        units = {"first": ("ms", 1e3), "rss": ("MB", 1e-6), "back": ("ms", 1e3), "forward": ("ms", 1e3),
                 "back again": ("ms", 1e3), "grow": ("bytes", 1), "shrink": ("bytes", 1)}
        print(f"| {'figure':<28} | {'kind':<5} | " + " | ".join(f"{n:>9}" for n in builds) +
              " | peer            | ratio |")
        print("|" + "-" * 30 + "|-------|" + "|".join("-" * 11 for _ in builds) + "|-----------------|-------|")
        for figure in ("first", "rss", "back", "forward", "back again", "grow", "shrink"):
            for kind in ("plain", "gzip"):
                ours = [median(figures.get((n, kind, figure), [])) for n in builds]
                if ours[0] is None:
                    continue
                unit, scale = units[figure]
                peer = median(figures.get((peer_of[kind], kind, figure), []))
                cells = " | ".join(f"{v * scale:9.1f}" if v is not None else " " * 9 for v in ours)
                peer_cell = f"{peer_of[kind]} {peer * scale:.1f}" if peer else ""
                ratio = f"{ours[0] / peer:.2f}" if peer else ""
                print(f"| {figure + ' (' + unit + ')':<28} | {kind:<5} | {cells} | {peer_cell:<15} | {ratio:>5} |")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
