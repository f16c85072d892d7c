#!/usr/bin/env python3
"""dravik beside the pagers people use, on the same text, in one run.

    compare_pagers.py BUILD_DIR [--runs 5] [--quick]

BUILD_DIR holds the built `dravik` and `dravikc`.  The script generates page
sources, compiles them with `dravikc build` and takes the plain-text export
of the same page with `dravikc cat`, so every program shows the same lines.
dravik finds its help file beside its own binary, so each help file gets a
temporary directory with a copy of the binary in it.

Figures, each the median of --runs runs, the programs taking turns within
every run so that the machine's state is shared alike:

  * paging through a 10,000-line page with PgDn, and scrolling it line by
    line with Down: CPU seconds of the program and bytes it wrote to the
    terminal, against less and, where installed, most and the GNU info
    reader (installed from Debian's packages when the script runs as root);
  * idle CPU over ten seconds with no input, against less;
  * start-up to the first full screen on a help file of 10,000 pages and
    50 MB, stored plain and gzip-compressed, against less (and zless) on
    the same manual as one plain-text file.

Every ratio is dravik's figure divided by the peer's: below 1 dravik used
less.  Standard library only, apart from the programs measured.
"""

import argparse
import gzip
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from terminal_harness import KEYS, Terminal, measure  # noqa: E402

COLUMNS, ROWS = 80, 50
PAGE_LINES = 10_000
MANUAL_PAGES = 10_000
MANUAL_BYTES = 50_000_000



def as_info_file(path):
    """The text as one node of an Info file: the info reader shows no plain
    file (it falls back to its directory node), so the text gets the
    node header the reader needs and nothing else."""
    info = path + ".info"
    with open(path, "rb") as src, open(info, "wb") as out:
        out.write(b"This is " + os.path.basename(info).encode() + b".\n\n\x1f\n")
        out.write(b"File: " + os.path.basename(info).encode() + b",  Node: Top,  Up: (dir)\n\n")
        shutil.copyfileobj(src, out)
    return info


# How each program is started on a plain-text file, and what quits it.
PEERS = {
    "less": (lambda path: ["less", path], [b"q"]),
    "most": (lambda path: ["most", path], [b"q"]),
    "info": (lambda path: ["info", "--file", as_info_file(path)], [b"q"]),
}


def install_peers():
    """The optional pagers, from Debian's packages, when we may install."""
    missing = [p for p, package in (("most", "most"), ("info", "info")) if shutil.which(p) is None]
    if missing and os.geteuid() == 0 and shutil.which("apt-get"):
        env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
        subprocess.run(["apt-get", "install", "-y", "-qq", "--no-install-recommends", *missing],
                       env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    return [p for p in PEERS if shutil.which(p) is not None]


# --- generated manuals --------------------------------------------------------

FILLER = ("The Zandrelic runtime keeps every value in a tagged cell; a cell that "
          "outlives its scope moves to the shared heap and is counted there. ")


def big_page_source(lines):
    """One page, DocToc, of `lines` lines, with a link every 25 lines."""
    out = ["@page DocToc"]
    for n in range(lines):
        if n % 25 == 0:
            out.append(f"{n:05d} see [[Other|the other page]] for the details of section {n // 25}")
        else:
            out.append(f"{n:05d} {FILLER[(n * 7) % 60:][:62]}")
    out += ["@page Other", "The other page.", "[[DocToc|back]]"]
    return "\n".join(out) + "\n"


def manual_source(pages, total_bytes, toc_last):
    """`pages` pages of about total_bytes / pages bytes each; DocToc links to
    the first hundred.  With toc_last, DocToc is the last page in the file,
    so that a compressed file must be inflated to its end to reach it."""
    per_page = total_bytes // pages
    line = FILLER[:78]
    body = "\n".join([line] * max(1, per_page // (len(line) + 1)))
    out = []
    toc = ["@page DocToc", "Contents of the generated manual", ""]
    toc += [f"[[Topic{n:05d}|Topic {n}]]" for n in range(100)]
    if not toc_last:
        out += toc
    for n in range(pages - 1):
        out += [f"@page Topic{n:05d}", f"Topic {n}", body]
    if toc_last:
        out += toc
    return "\n".join(out) + "\n"


def run_checked(argv, **kw):
    result = subprocess.run(argv, capture_output=True, **kw)
    if result.returncode != 0:
        sys.exit(f"{' '.join(argv)} failed: {result.stderr.decode(errors='replace')}")
    return result.stdout


def compile_manual(build, work, name, source, gzip_too=False):
    """Builds `name`.dat (and `name`-gz.dat, compressed) from the source;
    returns the paths."""
    src = os.path.join(work, name + ".page")
    with open(src, "w") as f:
        f.write(source)
    dravikc = os.path.join(build, "dravikc")
    plain = os.path.join(work, name + ".dat")
    run_checked([dravikc, "build", "--no-check", src, "-o", plain])
    paths = [plain]
    if gzip_too:
        packed = os.path.join(work, name + "-gz.dat")
        run_checked([dravikc, "build", "--no-check", "--gzip", src, "-o", packed])
        paths.append(packed)
    return paths


def viewer_dir(build, work, help_file, label):
    """A directory with a copy of dravik and the help file as dravik.dat."""
    d = os.path.join(work, "viewer-" + label)
    os.makedirs(d, exist_ok=True)
    shutil.copy2(os.path.join(build, "dravik"), os.path.join(d, "dravik"))
    target = os.path.join(d, "dravik.dat")
    if os.path.lexists(target):
        os.remove(target)
    os.symlink(os.path.abspath(help_file), target)
    return os.path.join(d, "dravik")


# --- measurements -------------------------------------------------------------

def context_switches(pid):
    """Voluntary context switches so far: one per wake-up of a program that
    sleeps in poll or select and is woken (by input or by its own timer)."""
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("voluntary_ctxt_switches:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def idle_run(argv, seconds, quit_keys):
    """Starts the program, leaves it `seconds` without input after its first
    screen, quits it.  Returns its exact CPU seconds (rusage, whole run) and
    its wake-ups per second while idle."""
    with Terminal(argv, COLUMNS, ROWS) as t:
        t.wait_quiet()
        switches = context_switches(t.pid)
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            t.wait_quiet(quiet=end - time.monotonic(), timeout=end - time.monotonic())
        wakeups = (context_switches(t.pid) - switches) / seconds if seconds else 0.0
        t.type_keys(quit_keys, 0.05)
        t.wait_exit(5)
        return t.cpu_seconds(), wakeups


def idle_cpu(argv, seconds, quit_keys):
    """CPU seconds spent over `seconds` of no input: a run with the idle time
    less a run without it, both measured exactly once the program ended."""
    busy, wakeups = idle_run(argv, seconds, quit_keys)
    base, _ = idle_run(argv, 0, quit_keys)
    return max(0.0, busy - base), wakeups


def first_screen(argv, quit_keys):
    # A program may set its terminal modes, then read for a while, then
    # draw: the quiet that ends the first screen must outlast that read.
    figures = measure(argv, [], COLUMNS, ROWS, 0.0, quit_keys, quiet=1.0)
    return figures["first_screen_s"]


def median(values):
    return statistics.median(values) if values else float("nan")


def ratio(a, b):
    """a / b as text; "-" when the peer's figure is 0 and the ratio says
    nothing (both idle programs at zero, for instance)."""
    if not b:
        return "-" if a else "1.00"
    return f"{a / b:.2f}"


def table(rows):
    widths = [max(len(str(r[i])) for r in rows) for i in range(len(rows[0]))]
    lines = []
    for n, r in enumerate(rows):
        lines.append("| " + " | ".join(str(c).ljust(w) for c, w in zip(r, widths)) + " |")
        if n == 0:
            lines.append("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", help="build directory with dravik and dravikc")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--down", type=int, default=1000, help="Down presses per scrolling run")
    parser.add_argument("--idle", type=float, default=10.0, help="seconds of the idle test")
    parser.add_argument("--quick", action="store_true", help="skip the 50 MB manual")
    parser.add_argument("--text", choices=("synthetic", "real", "both"), default="both",
                        help="the generated text, the machine's info manuals, or both")
    parser.add_argument("--sizes", default="80x50,200x60,400x120",
                        help="terminal sizes of the real-text figures")
    parser.add_argument("--before", metavar="DIR",
                        help="a directory with an earlier dravik and dravikc, measured in the same "
                             "runs on real text for a before/after table")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    for tool in ("dravik", "dravikc"):
        if not os.access(os.path.join(build, tool), os.X_OK):
            sys.exit(f"{build}/{tool} is not built")
    peers = install_peers()
    if args.text in ("real", "both"):
        with tempfile.TemporaryDirectory(prefix="dravik-real-") as work:
            real_text(build, work, args, peers)
    if args.text == "real":
        return
    dravik_quit = [KEYS["CTRL_X"]]

    with tempfile.TemporaryDirectory(prefix="dravik-bench-") as work:
        (page_dat,) = compile_manual(build, work, "page", big_page_source(PAGE_LINES))
        text = os.path.join(work, "page.txt")
        with open(text, "wb") as f:
            f.write(run_checked([os.path.join(build, "dravikc"), "cat", page_dat, "DocToc"]))
        dravik = viewer_dir(build, work, page_dat, "page")

        # PgDn from the top to the end; one press per screen of text.
        pages = PAGE_LINES // (ROWS - 2) + 2
        programs = {"dravik": ([dravik], dravik_quit)}
        programs.update({p: (PEERS[p][0](text), PEERS[p][1]) for p in peers})
        results = {name: {"pgdn_cpu": [], "pgdn_bytes": [], "down_cpu": [], "down_bytes": []}
                   for name in programs}
        idle = {"dravik": [], "less": []}
        wakeups = {"dravik": [], "less": []}
        for run in range(args.runs):
            for name, (argv, quit_keys) in programs.items():
                f = measure(argv, [KEYS["PGDN"]] * pages, COLUMNS, ROWS, 0.003, quit_keys)
                results[name]["pgdn_cpu"].append(f["cpu_s"])
                results[name]["pgdn_bytes"].append(f["bytes"])
                f = measure(argv, [KEYS["DOWN"]] * args.down, COLUMNS, ROWS, 0.002, quit_keys)
                results[name]["down_cpu"].append(f["cpu_s"])
                results[name]["down_bytes"].append(f["bytes"])
                if not (f["ended"] and f["modes_restored"]):
                    print(f"warning: {name} did not end cleanly (exit {f['exit_code']}, "
                          f"modes restored {f['modes_restored']})", file=sys.stderr)
            for name, argv, quit_keys in (("dravik", [dravik], dravik_quit),
                                          ("less", PEERS["less"][0](text), [b"q"])):
                cpu, woke = idle_cpu(argv, args.idle, quit_keys)
                idle[name].append(cpu)
                wakeups[name].append(woke)
            print(f"run {run + 1}/{args.runs} done", file=sys.stderr)

        rows = [["figure (median of %d)" % args.runs, "program", "value", "dravik / program"]]
        for key, label, unit in (("pgdn_cpu", f"PgDn x{pages}, CPU", "s"),
                                 ("pgdn_bytes", f"PgDn x{pages}, bytes written", "B"),
                                 ("down_cpu", f"Down x{args.down}, CPU", "s"),
                                 ("down_bytes", f"Down x{args.down}, bytes written", "B")):
            d = median(results["dravik"][key])
            rows.append([label, "dravik", fmt(d, unit), ""])
            for p in peers:
                v = median(results[p][key])
                rows.append(["", p, fmt(v, unit), ratio(d, v)])
        d, l = median(idle["dravik"]), median(idle["less"])
        rows.append([f"idle {args.idle:g} s, CPU", "dravik", fmt(d, "s"), ""])
        rows.append(["", "less", fmt(l, "s"), ratio(d, l)])
        d, l = median(wakeups["dravik"]), median(wakeups["less"])
        rows.append(["idle, wake-ups per second", "dravik", f"{d:.1f}", ""])
        rows.append(["", "less", f"{l:.1f}", ratio(d, l)])

        if not args.quick:
            rows += startup_rows(build, work, args.runs)

    print(table(rows))
    print(f"\nterminal {COLUMNS}x{ROWS}; CPU is user + system of the program; "
          f"{os.cpu_count()} CPUs; {time.strftime('%Y-%m-%d')}")


def startup_rows(build, work, runs):
    """First full screen on the 50 MB manual, plain and compressed, with
    DocToc first and last in the file."""
    rows = []
    cases = []
    for toc_last in (False, True):
        label = "last" if toc_last else "first"
        source = manual_source(MANUAL_PAGES, MANUAL_BYTES, toc_last)
        plain, packed = compile_manual(build, work, "manual-" + label, source, gzip_too=True)
        cases.append((f"DocToc {label}, plain", viewer_dir(build, work, plain, label + "-plain")))
        cases.append((f"DocToc {label}, gzip", viewer_dir(build, work, packed, label + "-gzip")))
    size = os.path.getsize(os.path.join(work, "manual-first.dat"))
    # The peer reads the same manual as one text file, plain and compressed.
    text = os.path.join(work, "manual.txt")
    with open(os.path.join(work, "manual-first.page"), "rb") as src, open(text, "wb") as out:
        shutil.copyfileobj(src, out)
    with open(text, "rb") as src, gzip.open(text + ".gz", "wb", compresslevel=6) as out:
        shutil.copyfileobj(src, out)
    peers = {"plain": ["less", text]}
    if shutil.which("zless"):
        peers["gzip"] = ["zless", text + ".gz"]
    times = {label: [] for label, _ in cases}
    peer_times = {k: [] for k in peers}
    for _ in range(runs):
        for label, viewer in cases:
            times[label].append(first_screen([viewer], [KEYS["CTRL_X"]]))
        for k, argv in peers.items():
            peer_times[k].append(first_screen(argv, [b"q"]))
    rows.append([f"first screen, {MANUAL_PAGES} pages, {size / 1e6:.0f} MB", "", "", ""])
    for label, _ in cases:
        kind = "gzip" if label.endswith("gzip") else "plain"
        d = median(times[label])
        peer = median(peer_times.get(kind, peer_times["plain"]))
        peer_name = peers.get(kind, peers["plain"])[0]
        rows.append([f"  {label}", "dravik", fmt(d, "s"), f"{ratio(d, peer)} vs {peer_name}"])
    for k, argv in peers.items():
        rows.append([f"  same text, {k}", argv[0], fmt(median(peer_times[k]), "s"), ""])
    return rows


# --- the machine's info manuals -----------------------------------------------

HERE = os.path.dirname(os.path.abspath(__file__))
SCROLL_PAGE_BYTES = 5_000_000
BIG_PAGE_BYTES = 50_000_000
PER_KEY = 600           # Down, Up and PgDn presses per run
BURST = 2000            # Down keys in one write
PAGE_COUNTS = (1_000, 100_000)
# How each program is started on the text and what it is sent: the info
# readers get the text as the one node of an Info file.
REAL_PEERS = {
    "less": lambda text: ["less", text],
    "most": lambda text: ["most", text],
    "info": lambda text: ["info", "--file", info_with_menu(text)],
    "pinfo": lambda text: ["pinfo", info_with_menu(text)],
}
QUIT = {"dravik": [KEYS["CTRL_X"]], "before": [KEYS["CTRL_X"]], "less": [b"q"], "most": [b"q"], "info": [b"q"], "pinfo": [b"q", b"q"]}
# To the end of the text, for the Up figures.
TO_END = {"dravik": b"\x1b[1;5F", "before": b"\x1b[1;5F", "less": b"G", "most": b"B", "info": b"\x1b[F", "pinfo": b"\x1b[F"}


def info_with_menu(path):
    """The text as the node Top of an Info file whose first line is a menu
    entry to a one-line node, so that Tab and Enter follow a link."""
    info = path + ".info"
    if not os.path.exists(info):
        name = os.path.basename(info).encode()
        with open(path, "rb") as src, open(info, "wb") as out:
            out.write(b"This is " + name + b".\n\n\x1f\n")
            out.write(b"File: " + name + b",  Node: Top,  Next: Small,  Up: (dir)\n\n")
            out.write(b"* Menu:\n\n* Small::  a small node\n\n")
            shutil.copyfileobj(src, out)
            out.write(b"\n\x1f\nFile: " + name + b",  Node: Small,  Prev: Top,  Up: Top\n\nA small node.\n")
    return info


def real_manual(build, work, name, *options):
    """A help file made from the info manuals by info_to_help.py, and the
    plain text of its DocToc for the peers."""
    source = os.path.join(work, name + ".page")
    run_checked([sys.executable, os.path.join(HERE, "info_to_help.py"), "-o", source, *options])
    dat = os.path.join(work, name + ".dat")
    run_checked([os.path.join(build, "dravikc"), "build", "--no-check", source, "-o", dat])
    text = os.path.join(work, name + ".txt")
    with open(text, "wb") as f:
        f.write(run_checked([os.path.join(build, "dravikc"), "cat", dat, "DocToc"]))
    return dat, text


def key_run(argv, size, setup, keys, pause, quit_keys, quiet=0.3):
    """One run: the first screen, the setup keys, then the measured keys.
    Returns exact CPU seconds of the whole run (rusage), the bytes written
    after the setup, the peak RSS in kB, and the time from the last key to
    the last byte it caused."""
    columns, rows = size
    with Terminal(argv, columns, rows) as t:
        t.wait_quiet(quiet=quiet)
        if setup:
            t.type_keys([t.keys_for(k) for k in setup], 0.0005)
            t.wait_quiet(quiet=quiet)
        before = t.bytes_written
        keys = [t.keys_for(k) for k in keys]
        if pause is None:  # one write: a burst the program finds queued
            t.send(b"".join(keys))
        else:
            t.type_keys(keys[:-1], pause)
        sent = time.monotonic()
        if pause is not None and keys:
            t.send(keys[-1])
            sent = time.monotonic()
        last = t.wait_quiet(quiet=quiet, timeout=120) + t.started
        written = t.bytes_written - before
        for key in quit_keys:
            t.send(key)
            t.type_keys([], 0.05)
        # A program still running has no exact CPU figure (only /proc's
        # clock ticks): its run counts for the bytes and the latency only.
        ended = t.wait_exit(3.0)
        if not ended:
            print(f"warning: {argv[0]} did not end; its CPU figure of this run is left out", file=sys.stderr)
        return {"cpu": t.cpu_seconds() if ended else None, "bytes": written,
                "rss_kb": t.rusage.ru_maxrss if t.rusage else 0, "latency": max(0.0, last - sent)}


def per_key(samples, base, count):
    """Median over runs of (CPU with the keys - CPU without them) / count."""
    return median([max(0.0, s["cpu"] - b["cpu"]) / count for s, b in zip(samples, base)
                   if s["cpu"] is not None and b["cpu"] is not None])


def real_text(build, work, args, peers):
    """Per-key figures at several sizes, the 50 MB page, many pages and a
    burst, on the machine's info manuals; everything side by side."""
    sizes = [tuple(int(v) for v in s.split("x")) for s in args.sizes.split(",")]
    scroll_dat, scroll_text = real_manual(build, work, "scroll", "--repeat-bytes", str(SCROLL_PAGE_BYTES))
    big_dat, big_text = real_manual(build, work, "big", "--repeat-bytes", str(BIG_PAGE_BYTES))
    page_files = {n: real_manual(build, work, f"pages{n}", "--pages", str(n))[0] for n in PAGE_COUNTS}
    dravik_scroll = viewer_dir(build, work, scroll_dat, "scroll")
    dravik_big = viewer_dir(build, work, big_dat, "big")
    page_viewers = {("dravik", n): viewer_dir(build, work, dat, f"pages{n}") for n, dat in page_files.items()}
    programs = {"dravik": [dravik_scroll]}
    before = os.path.abspath(args.before) if args.before else None
    if before:
        programs["before"] = [viewer_dir(before, work, scroll_dat, "before-scroll")]
        page_viewers.update({("before", n): viewer_dir(before, work, dat, f"before-pages{n}")
                             for n, dat in page_files.items()})
    programs.update({p: REAL_PEERS[p](scroll_text) for p in peers if p in REAL_PEERS})
    big_programs = {"dravik": [dravik_big]}
    if before:
        big_programs["before"] = [viewer_dir(before, work, big_dat, "before-big")]
    big_programs.update({p: REAL_PEERS[p](big_text) for p in peers if p in REAL_PEERS})
    down, up, pgdn = KEYS["DOWN"], KEYS["UP"], KEYS["PGDN"]
    figures = {}

    def add(key, name, value):
        figures.setdefault(key, {}).setdefault(name, []).append(value)

    for run in range(args.runs):
        for size in sizes:
            rows = size[1]
            for name, argv in programs.items():
                q = QUIT[name]
                to_bottom = [down] * rows
                to_end = [TO_END[name]] + [up] * rows
                base_down = key_run(argv, size, to_bottom, [], 0, q)
                base_up = key_run(argv, size, to_end, [], 0, q)
                base_top = key_run(argv, size, [], [], 0, q)
                for label, setup, keys, base in (("Down", to_bottom, [down] * PER_KEY, base_down),
                                                 ("Up", to_end, [up] * PER_KEY, base_up),
                                                 ("PgDn", [], [pgdn] * (PER_KEY // 4), base_top)):
                    r = key_run(argv, size, setup, keys, 0.001, q)
                    if r["cpu"] is not None and base["cpu"] is not None:
                        add((label, "cpu", size), name, max(0.0, r["cpu"] - base["cpu"]) / len(keys))
                    add((label, "bytes", size), name, r["bytes"] / len(keys))
                # The info reader takes a burst of cursor keys in one write for
                # input to a prompt of its echo area ("'Down' is invalid"): it
                # does not scroll, so it has no burst figure.
                if size == sizes[0] and name != "info":
                    r = key_run(argv, size, [], [down] * BURST, None, q)
                    if r["cpu"] is not None and base_top["cpu"] is not None:
                        add(("burst", "cpu", size), name, max(0.0, r["cpu"] - base_top["cpu"]))
        size = sizes[0]
        for name, argv in big_programs.items():
            r = key_run(argv, size, [], [], 0, QUIT[name], quiet=1.0)
            add(("big", "rss", size), name, r["rss_kb"] * 1024)
            with Terminal(argv, *size) as t:
                add(("big", "first", size), name, t.wait_quiet(quiet=1.0))
                for key in QUIT[name]:
                    t.send(key)
                    t.type_keys([], 0.05)
                t.wait_exit(10)
            if name in ("dravik", "before", "info", "pinfo"):
                r = key_run(argv, size, [KEYS["TAB"]], [KEYS["ENTER"]], 0, QUIT[name], quiet=1.0)
                add(("big", "enter", size), name, r["latency"])
        for (name, n), viewer in page_viewers.items():
            with Terminal([viewer], *size) as t:
                add(("pages", n, size), name, t.wait_quiet(quiet=1.0))
                t.send(KEYS["CTRL_X"])
                t.wait_exit(10)
        with Terminal(["less", scroll_text], *size) as t:
            add(("pages", "less", size), "less", t.wait_quiet(quiet=1.0))
            t.send(b"q")
            t.wait_exit(10)
        print(f"real text: run {run + 1}/{args.runs} done", file=sys.stderr)

    big_size = os.path.getsize(big_text)
    head = ["figure (median of %d, per key)" % args.runs, "size"]
    head += ["before", "ratio before"] if before else []
    rows = [head + ["dravik", "best peer", "ratio"]]

    def value_row(label, size, values, unit):
        """values: program -> median; the best peer is the lowest figure
        of a program that is not dravik (a 0 is a failed measurement)."""
        others = {n: v for n, v in values.items() if n not in ("dravik", "before") and v > 0}
        best = min(others, key=others.get) if others else None
        peer = others.get(best)
        r = [label, size]
        if before:
            b = values.get("before")
            r += [fmt_unit(b, unit) if b is not None else "", ratio(b, peer) if b is not None and peer else ""]
        d = values.get("dravik")
        r += [fmt_unit(d, unit), f"{best} {fmt_unit(peer, unit)}" if best else "", ratio(d, peer) if peer else ""]
        rows.append(r)

    def row(label, key, size, unit):
        values = {name: median(v) for name, v in figures.get(key, {}).items()}
        if "dravik" in values:
            value_row(label, size, values, unit)

    for size in sizes:
        label = f"{size[0]}x{size[1]}"
        for what in ("Down", "Up", "PgDn"):
            row(f"{what}, CPU", (what, "cpu", size), label, "ms")
            row(f"{what}, bytes written", (what, "bytes", size), label, "B1")
    s0 = sizes[0]
    l0 = f"{s0[0]}x{s0[1]}"
    row(f"first screen of one {big_size / 1e6:.0f} MB page", ("big", "first", s0), l0, "ms")
    row("  peak RSS", ("big", "rss", s0), l0, "MB")
    row("Enter from it to a small page", ("big", "enter", s0), l0, "ms")
    row(f"burst of {BURST} Down keys, CPU", ("burst", "cpu", s0), l0, "ms")
    less_first = median(figures[("pages", "less", s0)]["less"])
    firsts = {}
    for n in PAGE_COUNTS:
        values = {name: median(v) for name, v in figures[("pages", n, s0)].items()}
        firsts[n] = values
        values["less"] = less_first
        value_row(f"first screen, {n} pages", l0, values, "ms")
    growth = {name: firsts[PAGE_COUNTS[1]][name] / firsts[PAGE_COUNTS[0]][name]
              for name in ("before", "dravik") if name in firsts[PAGE_COUNTS[0]]}
    r = [f"  growth {PAGE_COUNTS[0]} -> {PAGE_COUNTS[1]} pages", l0]
    if before:
        r += [f"{growth['before']:.2f}x", ""]
    rows.append(r + [f"{growth['dravik']:.2f}x", "less 1.00x", ""])
    print(table(rows))
    print(f"\nreal text: the info manuals of this machine ({SCROLL_PAGE_BYTES / 1e6:.0f} MB DocToc for the "
          f"keys, {big_size / 1e6:.0f} MB for the big page); a ratio is dravik's figure over the best peer's; "
          f"TERM=xterm-256color; {os.cpu_count()} CPUs; {time.strftime('%Y-%m-%d')}\n")


def fmt_unit(value, unit):
    if unit == "ms":
        return f"{value * 1000:.3f} ms"
    if unit == "MB":
        return f"{value / 1e6:.1f} MB"
    return f"{value:.0f}"


def fmt(value, unit):
    if unit == "B":
        return f"{value / 1000:.1f} kB"
    return f"{value * 1000:.2f} ms" if value < 1 else f"{value:.2f} s"


if __name__ == "__main__":
    main()
