#!/usr/bin/env python3
"""The built viewer in a real xterm with its default resources, on a private
X server (Xvfb): keys and the mouse come as real X input events (XTEST,
through xdotool, with the window focused: xterm ignores events sent to it
with XSendEvent), and what the viewer wrote is read back from xterm's own
log (-l -lf FILE) through a terminal model (pyte).  Every key the issue of
stock xterms named works; after Ctrl+X the terminal's modes (meta sends
escape, synchronized output, the alternate screen, the mouse, the cursor,
the keypad) answer DECRQM as they did before the viewer ran; under
`xterm -tn vt100` no colour code is written; under LANG=C the viewer works
in ASCII and line drawing; and in st, whose keypad the viewer must switch to
transmit mode, Delete goes back and Ctrl+End goes to the end.  What xterm
itself shows (its print-immediate dump of the screen) is what the model
shows, cell for cell, after whole redraws (the first screen, a page of
runs that REP repeats, a resize), in UTF-8 and in line drawing.

Every wait has a deadline and waits for a state, never for a time.
Usage: xterm_test.py DRAVIK DRAVIKC"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

try:
    import pyte
except ImportError:  # Debian's python3-pyte, under another Python than Debian's
    sys.path.append("/usr/lib/python3/dist-packages")
    import pyte

BINARY, COMPILER = (os.path.realpath(p) for p in sys.argv[1:3])
HERE = os.path.dirname(os.path.abspath(__file__))
COLUMNS, ROWS = 80, 25
DEADLINE = 20.0  # seconds for any one state to show, on a loaded machine

SOURCE = "\n".join([
    "@page DocToc",
    "Contents heading",
    "  [[Alpha|Alpha page]] and [[Beta|Beta page]]",
    *[f"  line {n}" for n in range(1, 61)],
    "@page Alpha",
    "Alpha text",
    # Runs that REP repeats where the terminal has it.
    "******************************",
    "  ==========   ------------------------------------------   x",
    "@page Beta",
    "Beta text",
    "",
])
HELP_TEXT = "HELP-TEXT-MARKER\nthe viewer's own help\n"
LINK_ROW = 2  # "  Alpha page and Beta page" on screen row 2, after column 0's border

# The modes compared before and after the viewer: meta sends escape,
# synchronized output, the alternate screen, the mouse reports, automatic
# margins, the cursor shown, application cursor keys and keypad.
MODES = [1036, 2026, 1049, 1000, 1002, 1006, 7, 25, 1, 66]

# Any SGR parameter that selects a colour.
COLOUR_PARAMETERS = set(range(30, 50)) | set(range(90, 98)) | set(range(100, 108))


class Failure(Exception):
    pass


class Screen(pyte.Screen):
    """pyte's screen, which takes xterm's "CSI ? Pm r" (restore private
    modes) for a scroll region with a private marker it cannot handle, and
    has no REP ("CSI n b": the character just drawn n times more)."""

    last_drawn = ""

    def set_margins(self, *params, private=False):
        if not private:
            super().set_margins(*params)

    def draw(self, data):
        super().draw(data)
        if data:
            self.last_drawn = data[-1]

    def repeat_last(self, count=1, *rest, private=False):
        if self.last_drawn:
            self.draw(self.last_drawn * max(count, 1))


class Stream(pyte.ByteStream):
    csi = dict(pyte.ByteStream.csi, b="repeat_last")


def run(*command, **options):
    """A helper program, which must not hang the test (xdotool's --sync
    waits for an X event that may never come)."""
    try:
        return subprocess.run(command, capture_output=True, text=True, timeout=DEADLINE, **options)
    except subprocess.TimeoutExpired:
        raise Failure(f"{' '.join(command)}: no answer in {DEADLINE} s")


def wait_until(condition, what, deadline=DEADLINE, describe=lambda: ""):
    start = time.monotonic()
    end = start + deadline
    while True:
        result = condition()
        if result:
            if os.environ.get("XTERM_TEST_TIMES"):
                print(f"  {time.monotonic() - start:5.2f} s  {what}")
            return result
        if time.monotonic() > end:
            raise Failure(f"never came: {what}\n{describe()}")
        time.sleep(0.03)


class XServer:
    """A private Xvfb; its display number is the one it reports itself."""

    def __enter__(self):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        with os.fdopen(read, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    raise Failure("Xvfb did not start")
                number += chunk
        self.display = ":" + number.decode().strip()
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait()


class Terminal:
    """One terminal window running `command` in the directory `work`, its
    output read back from `log` through pyte."""

    def __init__(self, xserver, work, name, command, log, utf8=True):
        self.env = dict(os.environ, DISPLAY=xserver.display)
        self.name = name
        self.log = log
        self.offset = 0
        self.screen = Screen(COLUMNS, ROWS)
        self.stream = Stream(self.screen)
        # pyte follows ESC ( 0 only outside UTF-8, as the C locale's xterm.
        self.stream.use_utf8 = utf8
        self.raw = b""
        self.process = subprocess.Popen(command, env=self.env, cwd=work,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.window = wait_until(self.find_window, f"the {name} window")
        # The keyboard's focus on the window: XTEST's keys go where it is.
        self.xdotool("windowfocus", "--sync", self.window)

    def find_window(self):
        if self.process.poll() is not None:
            raise Failure(f"{self.name} ended at once with status {self.process.returncode}")
        found = run("xdotool", "search", "--onlyvisible", "--classname", self.name, env=self.env).stdout.split()
        return found[0] if found else None

    def xdotool(self, *arguments):
        result = run("xdotool", *arguments, env=self.env)
        if result.returncode != 0:
            raise Failure(f"xdotool {' '.join(arguments)}: {result.stderr}")
        return result.stdout

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
        self.process.wait()

    # --- What the terminal shows ---------------------------------------------

    def update(self):
        try:
            with open(self.log, "rb") as f:
                f.seek(self.offset)
                data = f.read()
        except FileNotFoundError:
            return
        self.offset += len(data)
        self.raw += data
        self.stream.feed(data)

    def text(self):
        self.update()
        return "\n".join(self.screen.display)

    def row(self, r):
        self.update()
        return self.screen.display[r]

    def cursor(self):
        self.update()
        return self.screen.cursor.x, self.screen.cursor.y

    def wait_for(self, what, present=True):
        wait_until(lambda: (what in self.text()) == present,
                   f"{what!r} {'shown' if present else 'gone'} in {self.name}", describe=self.text)

    def wait_cursor(self, column, row):
        wait_until(lambda: self.cursor() == (column, row), f"the cursor at {(column, row)} in {self.name}",
                   describe=lambda: f"cursor at {self.cursor()}\n{self.text()}")

    def dump(self):
        """The screen as xterm holds it, from its print-immediate action (F12
        in xterm_command), one string a row without trailing blanks."""
        for old in self.dumps():
            os.remove(old)
        self.keys("F12")
        found = wait_until(lambda: self.dumps(), f"the screen dump of {self.name}")
        path = found[0]
        # The dump is written whole before the file is closed; wait for a
        # size that stays.
        size = -1
        while size != os.path.getsize(path):
            size = os.path.getsize(path)
            time.sleep(0.1)
        with open(path, "rb") as f:
            return [line.rstrip() for line in f.read().decode("utf-8", "replace").split("\n")]

    def dumps(self):
        where = os.path.dirname(self.log)
        return sorted(os.path.join(where, p) for p in os.listdir(where) if p.startswith(f"{self.name}-dump"))

    def expect_same_screen(self, what, rows):
        """xterm's own screen equals the model's, row by row: a frame the
        model draws from the log as written (the viewer's REP, moves and
        erases) and xterm otherwise would differ."""
        self.update()
        model = [line.rstrip() for line in self.screen.display]
        def same():
            self.update()
            model[:] = [line.rstrip() for line in self.screen.display]
            shown = self.dump()[:rows]
            return shown if shown == model[:rows] else None
        try:
            wait_until(same, f"xterm's screen as the model's ({what})")
        except Failure:
            shown = self.dump()[:rows]
            lines = [f"row {r}: xterm {a!r}\n       model {b!r}" for r, (a, b) in enumerate(zip(shown, model)) if a != b]
            raise Failure(f"{what}: xterm shows another screen than the model:\n" + "\n".join(lines[:6]))

    def wait_file(self, path):
        wait_until(lambda: os.path.exists(path) and open(path).read().endswith("end\n"), f"{path} written",
                   describe=self.text)
        return open(path).read()

    # --- Input as the X server delivers it ------------------------------------

    def keys(self, *names):
        for name in names:
            self.xdotool("key", "--delay", "0", name)

    def type(self, text):
        self.xdotool("type", "--delay", "10", text)

    def cell_point(self, column, row):
        geometry = self.xdotool("getwindowgeometry", self.window)
        width, height = map(int, re.search(r"Geometry: (\d+)x(\d+)", geometry).groups())
        # The text area fills the window but for a border of a few pixels.
        border = 2
        cell_width = (width - 2 * border) / COLUMNS
        cell_height = (height - 2 * border) / ROWS
        return str(int(border + (column + 0.5) * cell_width)), str(int(border + (row + 0.5) * cell_height))

    def resize(self, columns, rows):
        """Resizes the window to `columns` x `rows` cells; the model takes
        the new size where the output before the resize ends."""
        self.update()
        self.xdotool("windowsize", "--usehints", self.window, str(columns), str(rows))
        self.screen.resize(rows, columns)

    def click(self, column, row, button="1"):
        # One command, so that the move comes before the click.  (No
        # --sync: it waits for a motion that a pointer already there never
        # makes.)
        x, y = self.cell_point(column, row)
        self.xdotool("mousemove", "--window", self.window, x, y, "click", button)


def write_program(tmp):
    program = os.path.join(tmp, "bin")
    os.makedirs(program)
    shutil.copy(BINARY, os.path.join(program, "dravik"))
    source = os.path.join(tmp, "pages.dvs")
    with open(source, "w", encoding="utf-8") as f:
        f.write(SOURCE)
    subprocess.run([COMPILER, "build", source, "-o", os.path.join(program, "dravik.dat")], check=True)
    with open(os.path.join(program, "dravik.txt"), "w") as f:
        f.write(HELP_TEXT)
    return program


def session_script(tmp, name, program, lang, viewer=None, modes_before=""):
    """A shell script that sets `modes_before` (escape sequences), asks the
    terminal for its modes, runs the viewer (the command `viewer`, by
    default the viewer itself), asks again, and waits to be ended."""
    query = f"{sys.executable} {HERE}/mode_query.py {' '.join(map(str, MODES))}"
    script = os.path.join(tmp, f"{name}.sh")
    with open(script, "w") as f:
        f.write(f"""#!/bin/sh
export LANG={lang} LC_ALL= LC_CTYPE=
cd {tmp}
printf '{modes_before}'
{query} > {tmp}/{name}.before
{viewer or program + "/dravik"}
echo "viewer-ended-$?"
{query} > {tmp}/{name}.after
exec sleep 600
""")
    return script


def xterm_command(name, script, log, *options):
    # Default resources: only the window's name, size and log are chosen,
    # and F12 dumps the screen as text to NAME-dump<time> beside the log.
    dump = [f"{name}*printFileImmediate: {os.path.join(os.path.dirname(log), name + '-dump')}",
            f"{name}*printOptsImmediate: 1", f"{name}*printModeImmediate: 0",
            f"{name}*VT100.translations: #override <Key>F12: print-immediate()"]
    return ["xterm", "-name", name, "-geometry", f"{COLUMNS}x{ROWS}", "-l", "-lf", log,
            *[a for resource in dump for a in ("-xrm", resource)], *options, "-e", "sh", script]


def sgr_parameters(raw):
    found = set()
    for params in re.findall(rb"\x1b\[([0-9;]*)m", raw):
        found.update(int(p) for p in params.split(b";") if p)
    return found


def compare_modes(term, name, tmp):
    before = term.wait_file(f"{tmp}/{name}.before")
    after = term.wait_file(f"{tmp}/{name}.after")
    if before != after:
        raise Failure(f"{name}: the modes after the viewer differ\nbefore:\n{before}after:\n{after}")
    return before


def stock_xterm(xserver, tmp, program):
    """Every key of the issue in a stock xterm, and the modes after Ctrl+X."""
    name = "dravikxterm"
    log = os.path.join(tmp, f"{name}.log")
    # Two modes the user has away from their usual values, which the viewer
    # changes: application cursor keys on, automatic margins off.  Only
    # saving and restoring them gives them back.
    script = session_script(tmp, name, program, "C.UTF-8", modes_before=r"\033[?1h\033[?7l")
    term = Terminal(xserver, tmp, name, xterm_command(name, script, log), log)
    try:
        term.wait_file(f"{tmp}/{name}.before")
        term.wait_for("Contents heading")
        term.wait_cursor(1, 1)
        term.expect_same_screen("the first screen", ROWS)

        term.keys("F1")
        term.wait_for("HELP-TEXT-MARKER")
        term.keys("F2")
        term.wait_for("Contents heading")
        term.keys("F1")
        term.wait_for("HELP-TEXT-MARKER")
        term.keys("alt+i")
        term.wait_for("Contents heading")

        term.keys("Tab")  # the first link
        term.wait_cursor(3, LINK_ROW)
        term.keys("Return")
        term.wait_for("Alpha text")
        term.wait_for("*" * 30)
        term.wait_for("==========   " + "-" * 42 + "   x")
        if not re.search(rb"\x1b\[\d*b", term.raw):
            raise Failure("xterm: no run was written with REP")
        term.expect_same_screen("a page of runs", ROWS)
        term.keys("BackSpace")
        term.wait_for("Contents heading")
        term.wait_cursor(3, LINK_ROW)
        term.keys("End")
        term.wait_cursor(1 + len("  Alpha page and Beta page"), LINK_ROW)
        term.keys("Home")
        term.wait_cursor(1, LINK_ROW)

        term.keys("Next")  # PgDn
        term.wait_for("Contents heading", present=False)
        term.keys("ctrl+End")
        term.wait_for("line 60")
        term.keys("ctrl+Home")
        term.wait_for("Contents heading")
        term.wait_cursor(1, 1)

        # F7 finds "line 5" below the cursor; Shift+F3 goes to the match
        # before it, which wraps round to "line 59".
        term.keys("F7")
        term.wait_for("Find:")
        term.type("line 5")
        term.keys("Return")
        term.wait_for("Find:", present=False)
        term.wait_cursor(3, 7)
        term.keys("shift+F3")
        term.wait_for("line 59")
        wait_until(lambda: "line 59" in term.row(term.cursor()[1]), "the cursor on line 59", describe=term.text)

        term.keys("alt+w")
        term.wait_for("Save topic as text")
        term.keys("Escape")
        term.wait_for("Save topic as text", present=False)
        # A resize redraws the screen whole, on the new size.
        term.resize(COLUMNS + 20, ROWS + 5)
        wait_until(lambda: "\u2510" in term.row(0)[COLUMNS:], "the frame redrawn on the wider screen",
                   describe=term.text)
        term.expect_same_screen("after a resize", ROWS + 5)
        term.resize(COLUMNS, ROWS)
        wait_until(lambda: term.row(0).rstrip().endswith("\u2510") and len(term.row(0).rstrip()) == COLUMNS,
                   "the frame redrawn on the screen as it was", describe=term.text)
        term.expect_same_screen("after the resize back", ROWS)
        term.keys("alt+x")
        term.wait_for("Are you sure you want to exit dravik?")
        term.keys("Escape")
        term.wait_for("Are you sure you want to exit dravik?", present=False)

        term.keys("alt+s")
        term.wait_for("Search the manual for:")
        term.type("Beta")
        term.keys("Return")
        term.wait_for('Search for "Beta"')
        term.keys("shift+F7")
        term.wait_for("Search the manual for:")
        term.keys("Escape")
        term.wait_for("Search the manual for:", present=False)

        # The mouse: a click on a link follows it; the wheel scrolls.
        term.keys("F2")
        term.wait_for("Contents heading")
        column = 1 + term.row(LINK_ROW)[1:].index("Beta page") + 1
        term.click(column, LINK_ROW)
        term.wait_for("Beta text")
        term.keys("BackSpace")
        term.wait_for("Contents heading")
        term.click(40, 10, button="5")  # a notch toward the user
        term.wait_for("Contents heading", present=False)

        term.keys("ctrl+x")
        term.wait_for("viewer-ended-0")
        modes = compare_modes(term, name, tmp)
        # xterm knows every one of these, so the comparison is not between
        # two blank answers (2026, which xterm 379 does not know, may be 0).
        known = dict(line.split("=") for line in modes.splitlines() if "=" in line)
        if any(known.get(str(mode), "0") == "0" for mode in (1036, 1049, 1000, 25, 1)):
            raise Failure(f"xterm left modes unanswered:\n{modes}")
        if known.get("1") != "1" or known.get("7") != "2":
            raise Failure(f"the user's own modes were not set before the viewer:\n{modes}")
        # Asked once whether xterm has synchronized output; it has not, so
        # no frame is wrapped.
        viewer = term.raw[term.raw.find(b"\x1b[?1049h"):term.raw.find(b"viewer-ended")]
        if viewer.count(b"\x1b[?2026$p") != 1 or b"\x1b[?2026h" in viewer:
            raise Failure("synchronized output: not asked once, or used where xterm said it had none")
        if b"\x1b[?1036l" in term.raw:
            raise Failure("meta sends escape was reset rather than restored")
        for wanted in (b"\x1b[?1036s", b"\x1b[?1036h", b"\x1b[?1036r", b"\x1b[?1h\x1b=", b"\x1b[?1l\x1b>"):
            if wanted not in term.raw:
                raise Failure(f"never written: {wanted!r}")
    finally:
        term.close()


def vt100_xterm(xserver, tmp, program):
    """xterm as a VT100: the screen in reverse video and bold, not a colour
    code; the current link stands out."""
    name = "dravikvt100"
    log = os.path.join(tmp, f"{name}.log")
    script = session_script(tmp, name, program, "C.UTF-8")
    term = Terminal(xserver, tmp, name, xterm_command(name, script, log, "-tn", "vt100"), log)
    try:
        term.wait_for("Contents heading")
        term.keys("Tab")
        term.wait_cursor(3, LINK_ROW)
        term.keys("ctrl+x")
        term.wait_for("viewer-ended-0")
        viewer_output = term.raw.split(b"viewer-ended")[0]
        used = sgr_parameters(viewer_output) & COLOUR_PARAMETERS
        if used:
            raise Failure(f"TERM=vt100: colour codes written: {sorted(used)}")
        if 7 not in sgr_parameters(viewer_output):
            raise Failure("TERM=vt100: no reverse video for the bars and the current link")
        compare_modes(term, name, tmp)
    finally:
        term.close()


def c_locale_xterm(xserver, tmp, program):
    """LANG=C: xterm and the viewer without UTF-8; the frame in line drawing,
    the Alt keys and Shift+F7 still work."""
    name = "dravikclocale"
    log = os.path.join(tmp, f"{name}.log")
    script = session_script(tmp, name, program, "C")
    command = xterm_command(name, script, log)
    term = Terminal(xserver, tmp, name, command, log, utf8=False)
    try:
        term.wait_for("Contents heading")
        viewer_output = term.raw
        if b"\x1b(0" not in viewer_output or any(b >= 0x80 for b in viewer_output):
            raise Failure("LANG=C: the frame is not in ASCII and line drawing")
        term.expect_same_screen("line drawing", ROWS)
        term.keys("alt+s")
        term.wait_for("Search the manual for:")
        term.keys("Escape")
        term.wait_for("Search the manual for:", present=False)
        term.keys("shift+F7")
        term.wait_for("Search the manual for:")
        term.keys("Escape")
        term.wait_for("Search the manual for:", present=False)
        term.keys("F1")
        term.wait_for("HELP-TEXT-MARKER")
        term.keys("ctrl+x")
        term.wait_for("viewer-ended-0")
        compare_modes(term, name, tmp)
    finally:
        term.close()


def st_terminal(xserver, tmp, program):
    """st: Delete goes back (not to the help text) and Ctrl+End to the end,
    as they do only with the keypad in transmit mode.  st keeps no log, so
    the viewer runs under script(1), which writes one."""
    name = "dravikst"
    log = os.path.join(tmp, f"{name}.log")
    script = session_script(tmp, name, program, "C.UTF-8", viewer=f"script -qfec {program}/dravik {log}")
    term = Terminal(xserver, tmp, name, ["stterm", "-n", name, "-g", f"{COLUMNS}x{ROWS}", "-e", "sh", script], log)
    try:
        term.wait_for("Contents heading")
        term.keys("Tab")
        term.wait_cursor(3, LINK_ROW)
        term.keys("Return")
        term.wait_for("Alpha text")
        term.keys("Delete")
        term.wait_for("Contents heading")
        if "HELP-TEXT-MARKER" in term.text():
            raise Failure("st: Delete opened the help text")
        term.keys("ctrl+End")
        term.wait_for("line 60")
        term.keys("ctrl+x")
        wait_until(lambda: term.text() and b"\x1b[?1049l" in term.raw, "the viewer's end in st", describe=term.text)
        raw = term.raw
        if b"\x1b[?1h\x1b=" not in raw or raw.rfind(b"\x1b[?1l\x1b>") < raw.rfind(b"\x1b[?1h\x1b="):
            raise Failure("st: the keypad was not put in transmit mode and back")
    finally:
        term.close()


def main():
    cases = [stock_xterm, vt100_xterm, c_locale_xterm, st_terminal]
    failures = 0
    with tempfile.TemporaryDirectory() as tmp, XServer() as xserver:
        program = write_program(tmp)
        for case in cases:
            started = time.monotonic()
            try:
                case(xserver, tmp, program)
                print(f"ok: {case.__name__} ({time.monotonic() - started:.1f} s)")
            except Failure as failure:
                failures += 1
                print(f"FAIL: {case.__name__}: {failure}")
    print(f"{len(cases) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
