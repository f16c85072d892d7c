#!/usr/bin/env python3
"""Runs the built dravik with arguments and compares its output and status."""
import os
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


def run(binary, args, cwd=None):
    done = subprocess.run([binary] + args, stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=20, cwd=cwd)
    return done.stdout.decode("latin-1").split("\n")[:-1], done.returncode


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
            out, status = run(os.path.join(link_dir, "dravik"), ["-BW"])
            # Standard input is no terminal here, so the viewer refuses to
            # start, but only after it found the help file.
            if out == ["unable to open help file"] or status != 1:
                failures.append(f"link to the program: help file not found beside the real binary: {out!r} {status}")

    for failure in failures:
        print("FAIL", failure)
    print("command line:", "ok" if not failures else f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
