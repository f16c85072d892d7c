#!/usr/bin/env python3
"""Runs the built dravik with arguments and compares its output and status."""
import os
import pty
import select
import shutil
import subprocess
import sys
import tempfile

USAGE = [
    "Usage: dravik [options]",
    "",
    "options:",
    "   /h /help      this help page",
    "   /blue         use blue back ground",
    "   /bw           black and white only",
    "   /version      display version",
]
HINT = ["Use 'dravik /help' for options"]


def run(binary, args, cwd=None, with_errors=False):
    done = subprocess.run([binary] + args, stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=20, cwd=cwd)
    out = done.stdout.decode("latin-1").split("\n")[:-1]
    if with_errors:
        return out, done.stderr.decode("latin-1").split("\n")[:-1], done.returncode
    return out, done.returncode


def run_on_terminal(binary, term):
    """Runs the program with a pseudo-terminal for standard input and output
    and a pipe for standard error; returns what the terminal got, standard
    error and the status."""
    master, slave = pty.openpty()
    env = dict(os.environ, TERM=term)
    try:
        child = subprocess.Popen([binary], stdin=slave, stdout=slave, stderr=subprocess.PIPE,
                                 env=env, start_new_session=True)
        os.close(slave)
        try:
            _, errors = child.communicate(timeout=10)
        except subprocess.TimeoutExpired:
            child.kill()
            _, errors = child.communicate()
        shown = b""
        while select.select([master], [], [], 0)[0]:
            try:
                chunk = os.read(master, 4096)
            except OSError:  # EIO: the other end is closed
                break
            if not chunk:
                break
            shown += chunk
        return shown, errors.decode("latin-1").split("\n")[:-1], child.returncode
    finally:
        os.close(master)


def check(failures, label, got, want):
    if got != want:
        failures.append(f"{label}: got {got!r}, want {want!r}")


def version_block(lines):
    return (len(lines) == 4 and lines[0] == "dravik - Version v0.7b for linux"
            and lines[2].startswith("Last built on ") and len(lines[2]) == 33
            and lines[3].startswith("Please report bugs to "))


def main():
    binary = os.path.realpath(sys.argv[1])
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        # A copy of the program in a directory without a help file.
        lonely = os.path.join(tmp, "bin", "dravik")
        os.makedirs(os.path.dirname(lonely))
        shutil.copy(binary, lonely)

        out, status = run(lonely, ["/?"])
        check(failures, "/?", (out, status), (USAGE, 0))

        out, status = run(lonely, ["/version", "/h"])
        check(failures, "/version /h usage", (out[:8], status), (USAGE + [""], 0))
        if not version_block(out[8:]):
            failures.append(f"/version /h: no version block after the usage: {out!r}")

        out, status = run(lonely, ["/nope", "/version"])
        check(failures, "/nope /version", (out, status), (["Invalid option '/nope'"] + HINT, 1))

        out, status = run(lonely, ["/version", "NoPe"])
        check(failures, "/version NoPe", (out[:3], status), (["Invalid option 'NoPe'"] + HINT + [""], 1))
        if not version_block(out[3:]):
            failures.append(f"/version NoPe: no version block: {out!r}")

        for args in (["-BW"], [], ["", "/nope"]):
            out, status = run(lonely, args)
            check(failures, f"{args} without a help file", (out, status), (["unable to open help file"], 1))

        # A help file reached through a symbolic link to the program: the
        # link's directory has no help file, the real one's has.
        real_dir = os.path.join(tmp, "real")
        os.makedirs(real_dir)
        real = os.path.join(real_dir, "dravik")
        shutil.copy(binary, real)
        manual = os.path.join(os.path.dirname(binary), "dravik.dat")
        link_dir = os.path.join(tmp, "links")
        os.makedirs(link_dir)
        os.symlink(real, os.path.join(link_dir, "dravik"))
        if os.path.exists(manual):
            shutil.copy(manual, os.path.join(real_dir, "dravik.daz"))
            out, errors, status = run(os.path.join(link_dir, "dravik"), ["-BW"], with_errors=True)
            # Standard input is no terminal here, so the viewer refuses to
            # start, but only after it found the help file; the refusal is
            # its own message, so it goes to standard error, not into the
            # file or pipe standard output was sent to.
            if out == ["unable to open help file"] or status != 1:
                failures.append(f"link to the program: help file not found beside the real binary: {out!r} {status}")
            check(failures, "not a terminal", (out, errors, status),
                  ([], ["dravik: standard input and output must be a terminal"], 1))

            # A terminal that cannot address the cursor is refused before
            # a single escape sequence reaches it.
            for term in ("dumb", "lpr"):
                shown, errors, status = run_on_terminal(real, term)
                check(failures, f"TERM={term}", (shown, errors, status),
                      (b"", [f"dravik: this terminal (TERM={term}) cannot address the cursor"], 1))

    for failure in failures:
        print("FAIL", failure)
    print("command line:", "ok" if not failures else f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
