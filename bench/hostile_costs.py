#!/usr/bin/env python3
"""What hostile help files cost the viewer and the compiler, two builds side
by side on a real pseudo-terminal: the whole-manual search on a line of
nothing but hits (CPU, and how soon Esc stops it), a gzip manual whose index
runs opposite to its file order (hits found), the memory of four searches
over a million matching names, the find highlight on a very long line (CPU
and memory per Ctrl+PgDn), a gzip file of millions of empty members (first
screen, F2 and Back), a page cut by the stream cap, and cat to a terminal.

    hostile_costs.py BEFORE_DIR AFTER_DIR [--runs 3] [--only NAME]...

Each directory holds a built dravik and dravikc.  Figures are medians of
the runs, the two builds measured alternately in the same run.
"""

import argparse
import gzip
import os
import re
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from terminal_harness import Terminal  # noqa: E402

SIGNATURE = b"Zandrelic Manual\r\n\x1a\x00"
ALT_S = b"\x1bs"
CTRL_S = b"\x13"
CTRL_X = b"\x18"
CTRL_PGDN = b"\x1b[6;5~"
F2 = b"\x1bOQ"
ESC = b"\x1b"
ENTER = b"\r"


def help_file(pages, order=None):
    """A plain help file: one index entry per (name, text), the pages
    stored in `order` (a permutation of the entries) or in index order."""
    order = order if order is not None else range(len(pages))
    blob = b"".join(name + b"\0" for name, _ in pages)
    names = b"NAME" + struct.pack("<i", len(blob)) + blob
    body, where = bytearray(), {}
    for i in order:
        where[i] = len(body)
        text = pages[i][1]
        body += b"PAGE" + struct.pack("<i", len(text)) + text
    entries, name_at = bytearray(), 0
    for i, (name, _) in enumerate(pages):
        entries += struct.pack("<ii", name_at, where[i])
        name_at += len(name) + 1
    index = b"INDX" + struct.pack("<i", len(pages)) + bytes(entries)
    names_at = 36
    index_at = names_at + len(names)
    page_base = index_at + len(index)
    return SIGNATURE + struct.pack("<iiii", index_at, names_at, page_base, 0) + names + index + bytes(body)


class Viewer:
    """A directory with a copy of dravik and a help file."""

    def __init__(self, work, build, data, label, gz=False):
        self.dir = tempfile.mkdtemp(prefix=label + "-", dir=work)
        shutil.copy2(os.path.join(build, "dravik"), os.path.join(self.dir, "dravik"))
        with open(os.path.join(self.dir, "dravik.dat"), "wb") as f:
            f.write(gzip.compress(data, 6) if gz else data)
        with open(os.path.join(self.dir, "dravik.txt"), "wb") as f:
            f.write(b"help\r\n")
        self.exe = os.path.join(self.dir, "dravik")

    def start(self):
        return Terminal([self.exe], columns=80, rows=50)


def rss_mb(pid):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024
    except OSError:
        pass
    return float("nan")


def wait_idle(t, timeout=600.0):
    """Reads output until the program has used no CPU for a while: a
    program busy without drawing is not done yet."""
    deadline = time.monotonic() + timeout
    t.wait_quiet(quiet=0.2, timeout=timeout)
    while time.monotonic() < deadline and t.alive():
        before = t.cpu_seconds()
        t.type_keys([], pause=0)
        end = time.monotonic() + 0.3
        while time.monotonic() < end:
            t._drain(0.05)
        if t.cpu_seconds() - before < 0.015:
            break


def screen_text(t):
    return re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", bytes(t.output))


def search(t, text, wait=600.0):
    t.type_keys([ALT_S], pause=0.3)
    t.type_keys([text.encode(), ENTER], pause=0.05)
    wait_idle(t, timeout=wait)


def leave(t):
    t.send(CTRL_X)
    t.wait_exit(10)


# --- the cases: each returns {figure: value} for one build -------------------------


def case_line_of_hits(work, build, size):
    v = Viewer(work, build, help_file([(b"DocToc", b"a" * size)]), "hits")
    with v.start() as t:
        wait_idle(t)
        before = t.cpu_seconds()
        search(t, "a")
        cpu = t.cpu_seconds() - before
        leave(t)
    return {f"Alt+S 'a' on a line of {size >> 10} KiB of 'a': CPU s": cpu}


def case_esc_in_a_line(work, build, size):
    v = Viewer(work, build, help_file([(b"DocToc", b"a" * size)]), "esc", gz=True)
    with v.start() as t:
        wait_idle(t)
        t.type_keys([ALT_S], pause=0.3)
        t.type_keys([b"a", ENTER], pause=0.1)
        sent = time.monotonic()
        t.send(ESC)
        wait_idle(t, timeout=900)
        answered = time.monotonic() - sent
        leave(t)
    return {f"Esc 0.1 s into Alt+S on a line of {size >> 10} KiB (gzip): s until idle": answered}


def case_reversed_gzip(work, build):
    count = 2000
    pages = [(b"P%04d" % i, (b"filler text %d " % i) * 2000 + b" needle ") for i in range(count)]
    pages[0] = (b"DocToc", pages[0][1])
    data = help_file(pages, order=list(reversed(range(count))))
    out = {}
    for gz in (False, True):
        v = Viewer(work, build, data, "rev", gz=gz)
        with v.start() as t:
            wait_idle(t)
            search(t, "needle")
            found = re.findall(rb"(\d+) hits? in (\d+) pages?", screen_text(t))
            unread = re.findall(rb"(\d+) pages? could not be read", screen_text(t))
            leave(t)
        label = "gzip" if gz else "plain"
        out[f"reversed index, {count} pages, {label}: hits found"] = int(found[-1][0]) if found else float("nan")
        out[f"reversed index, {count} pages, {label}: says pages unread"] = int(unread[-1]) if unread else 0
    return out


def case_many_names(work, build):
    count = 1 << 20
    pages = [(b"DocToc", b"contents")] + [(b"a%05x" % i, b"x") for i in range(count - 1)]
    v = Viewer(work, build, help_file(pages), "names")
    out = {}
    with v.start() as t:
        wait_idle(t, 120)
        out["1 Mi matching names: RSS before searching, MB"] = rss_mb(t.pid)
        for n in range(1, 5):
            search(t, "a", wait=300)
            out[f"1 Mi matching names: RSS after search {n}, MB"] = rss_mb(t.pid)
        leave(t)
    return out


def case_long_line_highlight(work, build):
    size = 60 << 20
    v = Viewer(work, build, help_file([(b"DocToc", b"ab" * (size // 2))]), "long")
    with v.start() as t:
        wait_idle(t, 120)
        t.type_keys([CTRL_S], pause=0.3)
        t.type_keys([b"a", ENTER], pause=0.3)
        wait_idle(t, 120)
        cpus = []
        peak = 0.0
        for _ in range(6):
            before = t.cpu_seconds()
            t.type_keys([CTRL_PGDN], pause=0.05)
            wait_idle(t, 120)
            cpus.append(t.cpu_seconds() - before)
            peak = max(peak, rss_mb(t.pid))
        leave(t)
    return {"60 MiB line, find highlight on: CPU s per Ctrl+PgDn": statistics.median(cpus),
            "60 MiB line, find highlight on: RSS MB": peak}


def members_file(count):
    empty = gzip.compress(b"", 6, mtime=0)
    pages = [(b"DocToc", b"contents \x10Other\x02the other page\x17"), (b"Other", b"other page")]
    return empty * count + gzip.compress(help_file(pages), mtime=0)


def case_empty_members(work, build, count):
    d = tempfile.mkdtemp(prefix="members-", dir=work)
    shutil.copy2(os.path.join(build, "dravik"), os.path.join(d, "dravik"))
    with open(os.path.join(d, "dravik.daz"), "wb") as f:
        f.write(members_file(count))
    with open(os.path.join(d, "dravik.txt"), "wb") as f:
        f.write(b"help\r\n")
    out = {}
    label = f"{count // 1000000} M empty gzip members"
    with Terminal([os.path.join(d, "dravik")], columns=80, rows=50) as t:
        wait_idle(t, 120)
        out[f"{label}: first screen CPU s"] = t.cpu_seconds()
        for name, key in (("F2", F2), ("Back", b"\x7f")):
            before = t.cpu_seconds()
            t.type_keys([key], pause=0.05)
            wait_idle(t, 120)
            out[f"{label}: {name} CPU s"] = t.cpu_seconds() - before
        alive = t.alive()
        leave(t)
    out[f"{label}: opened"] = 1 if alive else 0
    return out


def case_stream_cap(work, build):
    cap = 256 << 20
    path = os.path.join(work, "cap.dat")
    names = b"NAME" + struct.pack("<i", 7) + b"DocToc\0"
    at = cap - 8 - 2  # "toc" runs one byte past the cap
    head = SIGNATURE + struct.pack("<iiii", 36 + len(names), 36, 0, 0) + names
    head += b"INDX" + struct.pack("<i", 1) + struct.pack("<ii", 0, at)
    with open(path, "wb") as f:
        f.write(head)
        f.seek(at)
        f.write(b"PAGE" + struct.pack("<i", 3) + b"toc")
    run = subprocess.run([os.path.join(build, "dravikc"), "cat", path, "DocToc"], capture_output=True)
    os.remove(path)
    return {"page cut by the stream cap: cat exit status": run.returncode,
            "page cut by the stream cap: bytes printed": len(run.stdout)}


def case_cat_terminal(work, build):
    path = os.path.join(work, "esc.dat")
    with open(path, "wb") as f:
        f.write(help_file([(b"DocToc", b"x\x1b\x1b]0;owned\x07y\r\n")]))
    env = dict(os.environ, LANG="C", LC_ALL="C")
    with Terminal([os.path.join(build, "dravikc"), "cat", path, "DocToc"], env=env) as t:
        t.wait_exit(10)
        out = bytes(t.output)
    os.remove(path)
    return {"cat to a terminal, C locale: ESC and BEL bytes written": out.count(b"\x1b") + out.count(b"\x07")}


CASES = {
    "line_of_hits_256k": lambda w, b: case_line_of_hits(w, b, 256 << 10),
    "line_of_hits_1m": lambda w, b: case_line_of_hits(w, b, 1 << 20),
    "line_of_hits_8m": lambda w, b: case_line_of_hits(w, b, 8 << 20),
    "esc_in_a_line": lambda w, b: case_esc_in_a_line(w, b, 256 << 10),
    "esc_in_a_long_line": lambda w, b: case_esc_in_a_line(w, b, 64 << 20),
    "reversed_gzip": case_reversed_gzip,
    "many_names": case_many_names,
    "long_line_highlight": case_long_line_highlight,
    "empty_members": lambda w, b: case_empty_members(w, b, 3000000),
    "stream_cap": case_stream_cap,
    "cat_terminal": case_cat_terminal,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--only", action="append")
    args = parser.parse_args()
    names = args.only or list(CASES)
    work = tempfile.mkdtemp(prefix="dravik-hostile-")
    try:
        for name in names:
            figures = {"before": {}, "after": {}}
            for _ in range(args.runs):
                for side, build in (("before", args.before), ("after", args.after)):
                    for key, value in CASES[name](work, build).items():
                        figures[side].setdefault(key, []).append(value)
            for key in figures["after"]:
                b = statistics.median(figures["before"].get(key, [float("nan")]))
                a = statistics.median(figures["after"][key])
                print(f"{key:70} before {b:10.3f}   after {a:10.3f}", flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
