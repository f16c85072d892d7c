#!/usr/bin/env python3
"""The built viewer as terminals of several types and locales show it, in
tmux panes: the frame, the title bar's close box and the scroll bar in box
glyphs under UTF-8 and in VT100 line drawing (never as raw code page 437
bytes) under the C locale, links and headings in their colours (bold for
bright on the Linux console, none at all under /bw), the same usable screen
for every terminal type that can address the cursor, and after leaving, a
shell whose text has the terminal's own colours and character set again."""
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from tmux_helper import TmuxPane  # noqa: E402

BINARY, COMPILER = (os.path.realpath(p) for p in sys.argv[1:3])

SOURCE = "\n".join([
    "@page DocToc",
    "{white}Heading{text}",
    "  [[Alpha|Alpha page]] and more",
    "  ┌──────┐",
    "  │ café │",
    "  └──────┘",
    *[f"  line {n}" for n in range(1, 61)],
    "@page Alpha",
    "Alpha text",
    "",
])

SO, SI = "\x0e", "\x0f"  # tmux marks line-drawing cells with these


def sgr_codes(text):
    codes = set()
    for params in re.findall(r"\x1b\[([0-9;]*)m", text):
        codes.update(int(p) for p in params.split(";") if p)
    return codes


def run_case(program_dir, term, lang, options=()):
    """The pane's screen (plain, with escapes) and the shell's line after
    leaving (with escapes)."""
    env = f"TERM={term}" if term is not None else "-u TERM"
    command = (f"env {env} LANG={lang} LC_ALL= LC_CTYPE= {program_dir}/dravik {' '.join(options)}; "
               f"echo after-$?; sleep 60")
    # A server of its own for each case: a killed server's socket may
    # linger for a moment.
    with TmuxPane(f"terminals-{term}-{lang}-{len(options)}", "t") as pane:
        pane.start(command, columns=80, rows=25)
        pane.wait_for("dravik v0.7b")  # the footer, on the last row
        # A large frame may reach the pane in more than one read: the
        # screen is taken once two looks agree.
        escapes = pane.wait_steady(escapes=True)
        plain = pane.screen()
        pane.keys("Escape")
        pane.wait_for("Are you sure you want to exit dravik?")
        pane.keys("Enter")
        pane.wait_for("after-0")
        after = next(line for line in pane.screen(escapes=True).splitlines() if "after-0" in line)
        return plain, escapes, after


def main():
    failures = []

    def check(name, condition, shown=""):
        if not condition:
            failures.append(f"{name}\n{shown}")

    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "pages.dvs")
        with open(source, "w", encoding="utf-8") as f:
            f.write(SOURCE)
        shutil.copy(BINARY, os.path.join(tmp, "dravik"))
        subprocess.run([COMPILER, "build", source, "-o", os.path.join(tmp, "dravik.dat")], check=True)

        utf8_plain, utf8_escapes, after = run_case(tmp, "xterm-256color", "C.UTF-8")
        rows = utf8_plain.splitlines()
        check("UTF-8: frame corner and close box", rows[0].startswith("┌─") and rows[0].endswith("┤■├─┐"), rows[0])
        check("UTF-8: scroll bar arrows, thumb and track",
              rows[1].endswith("↑") and rows[2].endswith("█") and rows[3].endswith("░") and rows[23].endswith("↓"),
              utf8_plain)
        check("UTF-8: the page's box and accent", "┌──────┐" in utf8_plain and "│ café │" in utf8_plain, utf8_plain)
        check("UTF-8: link light green, heading white", "\x1b[92mAlpha page" in utf8_escapes
              and "\x1b[97mHeading" in utf8_escapes, utf8_escapes)
        check("UTF-8: title bar black on light grey", "\x1b[30m\x1b[47m" in utf8_escapes, utf8_escapes)
        check("UTF-8: the shell's text plain after leaving", "\x1b" not in after and SO not in after, repr(after))

        # Every terminal type that addresses the cursor gets the same screen.
        for term in ("linux", "screen", "xterm", "tmux-256color", "vt100", "vt220", None):
            plain, escapes, after = run_case(tmp, term, "C.UTF-8")
            check(f"TERM={term}: the same screen as xterm-256color", plain == utf8_plain, plain)
            check(f"TERM={term}: the shell's text plain after leaving", "\x1b" not in after, repr(after))
            if term == "linux":
                check("Linux console: bright as bold", "\x1b[1m\x1b[32mAlpha page" in escapes
                      and 90 not in sgr_codes(escapes) and 92 not in sgr_codes(escapes), escapes)

        plain, escapes, after = run_case(tmp, "xterm", "C")
        rows = re.sub(r"\x1b\[[0-9;]*m", "", escapes).splitlines()
        check("C locale: nothing but ASCII reaches the screen", plain.isascii(), plain)
        check("C locale: frame and close box in line drawing",
              rows[0].startswith(SO + "lqq") and rows[0].endswith("u" + SI + "#" + SO + "tqk"), repr(rows[0]))
        # Colour changes may fall between the glyphs: a blank the screen was
        # cleared to is not written again.
        check("C locale: the page's box in line drawing and the accent as its letter",
              SO + "lqqqqqqk" in escapes and "x" + SI + " cafe " + SO + "x" in "\n".join(rows), escapes)
        plain_rows = plain.splitlines()
        check("C locale: scroll bar arrows, thumb and track",
              plain_rows[1].endswith("^") and plain_rows[2].endswith("#") and plain_rows[3].endswith("a")
              and plain_rows[23].endswith("v"), plain)
        check("C locale: the shell's text plain after leaving", "\x1b" not in after and SO not in after, repr(after))

        for lang in ("C.UTF-8", "C"):
            plain, escapes, after = run_case(tmp, "xterm-256color", lang, ["/bw"])
            check(f"/bw {lang}: black, light grey and the defaults only",
                  sgr_codes(escapes) <= {0, 30, 37, 39, 40, 47, 49}, escapes)
            check(f"/bw {lang}: a link in the text's colour", "\x1b[92m" not in escapes and "Alpha page" in plain,
                  escapes)

    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
