#!/usr/bin/env python3
"""The GNU info manuals of this machine as a dravik page source.

    info_to_help.py [--info-dir /usr/share/info] [--repeat-bytes N]
                    [--pages N] -o manual.page

Every node of every manual (`*.info.gz` and the parts of split manuals,
`*.info-N.gz`) becomes a page named "MANUAL:NODE"; menu entries and
cross-references ("* Node::", "* Label: Node.", "*note Node::", "*Note
Label: (manual)Node.") become links to those pages.  "DocToc" lists the Top
node of every manual.  Text that code page 437 cannot show is written in
its nearest ASCII form, so that `dravikc build` takes the source as it is.

--repeat-bytes N makes DocToc one long page: the list of manuals, then
the text of every node in turn, repeated until the page holds N bytes,
with its links.  --pages N makes the source hold N pages: the first N nodes, or all of
them and then copies under numbered names ("MANUAL:NODE #2", ...), each
with its first few lines, for start-up
figures over a large index.

The result is a source for `dravikc build`; compare_pagers.py and the
Google benchmarks (through DRAVIK_REAL_TEXT) use it.  Standard library only.
"""

import argparse
import glob
import gzip
import os
import re
import sys

# Typographic characters that makeinfo writes and code page 437 lacks.
ASCII_FORMS = {
    "\u2018": "'", "\u2019": "'", "\u201c": '"', "\u201d": '"', "\u2013": "-",
    "\u2014": "--", "\u2026": "...", "\u2022": "*", "\u00a0": " ", "\u2212": "-",
    "\u00a9": "(C)", "\u00ae": "(R)", "\u2192": "->", "\u21d2": "=>", "\u2261": "==",
    "\u2264": "<=", "\u2265": ">=", "\u2020": "+", "\u00b4": "'", "\u02c6": "^",
}


def printable(text):
    """The text in characters code page 437 has, the controls dropped."""
    out = []
    for ch in text:
        if ch == "\t" or ch >= " " and ch != "\x7f":
            try:
                ch.encode("cp437")
                out.append(ch)
            except UnicodeEncodeError:
                out.append(ASCII_FORMS.get(ch, "?"))
    return "".join(out)


def escape(text):
    """Plain text as source text: the source's own characters escaped."""
    text = re.sub(r"([\\{}\[\]|])", r"\\\1", text)
    return "\\" + text if text.startswith("@") else text


def manual_parts(info_dir):
    """(manual name, [paths in reading order]) for every manual."""
    manuals = {}
    for path in glob.glob(os.path.join(info_dir, "*.info*.gz")):
        base = os.path.basename(path)
        m = re.fullmatch(r"(.+)\.info(?:-(\d+))?\.gz", base)
        if m:
            manuals.setdefault(m.group(1), []).append((int(m.group(2) or 0), path))
    return {name: [p for _, p in sorted(parts)] for name, parts in sorted(manuals.items())}


def read_nodes(manual, paths):
    """[(node name, [body lines])] of one manual, in file order."""
    nodes = []
    for path in paths:
        with gzip.open(path, "rt", encoding="utf-8", errors="replace") as f:
            chunks = f.read().split("\x1f")
        for chunk in chunks:
            lines = chunk.lstrip("\n").split("\n")
            m = re.search(r"Node:\s*([^,\t]+)", lines[0]) if lines[0].startswith("File:") else None
            if m:
                nodes.append((m.group(1).strip(), lines[1:]))
    return nodes


def page_name(manual, node):
    """The page a node reference names: "(other)Node" is in another manual."""
    node = " ".join(node.split())
    m = re.fullmatch(r"\(([^)]+)\)(.*)", node)
    if m:
        manual, node = os.path.basename(m.group(1)).replace(".info", ""), m.group(2).strip() or "Top"
    return f"{manual}:{node}"


# "* Node::" and "* Label: Node." in menus; the same after "*note".
MENU_SHORT = re.compile(r"^\* ([^:]+)::")
MENU_LONG = re.compile(r"^\* ([^:]+):\s+((?:\([^)]*\))?[^.,\t]+)[.,\t]")
NOTE = re.compile(r"\*[Nn]ote\s+([^:]+?)::|\*[Nn]ote\s+([^:]+?):\s+((?:\([^)]*\))?[^.,]+)[.,]")


def link(target, text):
    return f"[[{escape(target)}|{escape(text)}]]"


def convert_line(manual, line, in_menu):
    """One line of a node with its menu entry and cross-references as links."""
    line = printable(line.expandtabs())
    if in_menu:
        m = MENU_SHORT.match(line)
        if m:
            return "* " + link(page_name(manual, m.group(1)), m.group(1)) + "::" + escape(line[m.end():])
        m = MENU_LONG.match(line)
        if m:
            return ("* " + link(page_name(manual, m.group(2)), m.group(1)) +
                    escape(line[m.end(0) - 1:]))
    out, at = [], 0
    for m in NOTE.finditer(line):
        out.append(escape(line[at:m.start()]))
        if m.group(1):
            out.append("see " + link(page_name(manual, m.group(1)), " ".join(m.group(1).split())) + "::")
        else:
            out.append("see " + link(page_name(manual, m.group(3)), " ".join(m.group(2).split())) +
                       line[m.end() - 1])
        at = m.end()
    out.append(escape(line[at:]))
    return "".join(out)


def convert_node(manual, body):
    lines, in_menu = [], False
    for line in body:
        if line.startswith("* Menu:"):
            in_menu = True
        lines.append(convert_line(manual, line, in_menu))
    while lines and not lines[-1].strip():
        lines.pop()
    return lines


# Lines of a node that its numbered copies keep: the copies are there for
# the size of the index, not of the text.
COPY_LINES = 8


def build_source(info_dir, repeat_bytes=0, pages=0):
    manuals = manual_parts(info_dir)
    converted = []  # (page name, lines)
    for manual, paths in manuals.items():
        for node, body in read_nodes(manual, paths):
            converted.append((page_name(manual, node), convert_node(manual, body)))
    if not converted:
        sys.exit(f"no info manuals under {info_dir}")
    out = ["@page DocToc", "Manuals of this machine", ""]
    for manual in manuals:
        out.append(link(f"{manual}:Top", manual))
    size = 0
    while size < repeat_bytes:
        for _, lines in converted:
            for line in lines:
                out.append(line)
                size += len(line) + 1
            if size >= repeat_bytes:
                break
    seen = set()
    for name, lines in converted:
        if pages and len(seen) + 1 >= pages:
            break
        if name in seen or name == "DocToc":
            continue
        seen.add(name)
        out.append("@page " + escape(name))
        out += lines or [""]
    copy = 2
    while pages and len(seen) + 1 < pages:
        for name, lines in converted:
            if len(seen) + 1 >= pages:
                break
            numbered = f"{name} #{copy}"
            if numbered in seen:
                continue
            seen.add(numbered)
            out.append("@page " + escape(numbered))
            out += lines[:COPY_LINES] or [""]
        copy += 1
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--info-dir", default="/usr/share/info")
    parser.add_argument("--repeat-bytes", type=int, default=0,
                        help="make DocToc a page of about this many bytes")
    parser.add_argument("--pages", type=int, default=0, help="repeat nodes up to this many pages")
    parser.add_argument("-o", "--output", required=True)
    args = parser.parse_args()
    source = build_source(args.info_dir, args.repeat_bytes, args.pages)
    with open(args.output, "w", encoding="utf-8") as f:
        f.write(source)
    return 0


if __name__ == "__main__":
    sys.exit(main())
