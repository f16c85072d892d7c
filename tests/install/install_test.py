#!/usr/bin/env python3
"""What a user gets from `cmake --install` and from the Debian package.

    install_test.py tree BUILD_DIR      install into a temporary prefix
    install_test.py package BUILD_DIR   cpack -G DEB, lintian, unpacked with dpkg -x
    install_test.py man BUILD_DIR       the installed man pages: groff and mandoc
                                        lint, sections, version, FILES

Both installed trees are checked file by file, and the installed viewer is
started from another directory on a pseudo-terminal: it must find its manual
through the link in bin/ and leave with status 0.  Nothing is installed into
the machine's own /usr.  Exit status 77 when a tool the case needs is missing
(under CI, where the scripts install every tool, a missing one fails).
"""
import gzip
import os
import re
import pty
import select
import shutil
import subprocess
import sys
import tempfile
import time

SKIPPED = 77

FILES = {
    "lib/dravik/dravik": "program",
    "lib/dravik/dravik.dat": "file",
    "lib/dravik/dravik.txt": "file",
    "bin/dravikc": "program",
    "share/man/man1/dravik.1.gz": "gzip",
    "share/man/man1/dravikc.1.gz": "gzip",
    "share/doc/dravik/README.md": "file",
    "share/doc/dravik/source-format.md": "file",
    "share/doc/dravik/copyright": "file",
    "share/doc/dravik/changelog.gz": "gzip",
    "share/lintian/overrides/dravik": "file",
}
SOURCE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
SECTIONS = ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "FILES", "EXIT STATUS", "EXAMPLES"]
PAGE_SECTIONS = {"dravik.1": SECTIONS + ["KEYS", "ENVIRONMENT"], "dravikc.1": SECTIONS + ["COMMANDS"]}
# The build's own cmake and cpack, passed by the test definition.
CMAKE = os.environ.get("DRAVIK_CMAKE", "cmake")
CPACK = os.environ.get("DRAVIK_CPACK", "cpack")


class Failure(Exception):
    pass


def tool_missing(tool, case):
    """Skips the case without `tool`, except under CI, which installs it."""
    if os.environ.get("CI"):
        raise Failure(f"{tool} is not installed (scripts/install-packages.sh installs it)")
    print(f"{case}: skipped ({tool} is not installed)")
    return SKIPPED


def check(condition, message):
    if not condition:
        raise Failure(message)


def check_tree(prefix):
    for name, kind in FILES.items():
        path = os.path.join(prefix, name)
        check(os.path.isfile(path) and not os.path.islink(path), f"{name} missing")
        if kind == "program":
            check(os.access(path, os.X_OK), f"{name} is not executable")
        if kind == "gzip":
            check_gzip_9n(path, name)
    link = os.path.join(prefix, "bin/dravik")
    check(os.path.islink(link), "bin/dravik is not a symbolic link")
    check(os.readlink(link) == "../lib/dravik/dravik",
          f"bin/dravik points at {os.readlink(link)!r}, not at ../lib/dravik/dravik")


def check_gzip_9n(path, name):
    """What `gzip -9n` writes: no time and no name in the header, and the
    best compression, so the same source always gives the same bytes."""
    with open(path, "rb") as f:
        header = f.read(10)
    check(header[:3] == b"\x1f\x8b\x08", f"{name} is not gzip")
    check(header[3] & 0x08 == 0, f"{name} keeps a file name in its gzip header")
    check(header[4:8] == b"\0\0\0\0", f"{name} keeps a time in its gzip header")
    check(header[8] == 2, f"{name} is not compressed with -9")


def run_viewer(program, cwd):
    """Starts the viewer on a pseudo-terminal in `cwd`, waits for its first
    screen and leaves with Ctrl+X; returns (screen bytes, status)."""
    master, slave = pty.openpty()
    env = dict(os.environ, TERM="xterm", LANG="C.UTF-8")
    child = subprocess.Popen([program], stdin=slave, stdout=slave, stderr=slave, cwd=cwd,
                             env=env, start_new_session=True)
    os.close(slave)
    shown = b""
    deadline = time.monotonic() + 10
    try:
        while b"Zandrelic Manual" not in shown and time.monotonic() < deadline:
            if select.select([master], [], [], 0.1)[0]:
                try:
                    shown += os.read(master, 65536)
                except OSError:
                    break
        if b"Zandrelic Manual" in shown:
            time.sleep(0.2)
            os.write(master, b"\x18")  # Ctrl+X
        try:
            status = child.wait(timeout=10)
        except subprocess.TimeoutExpired:
            child.kill()
            status = child.wait()
        return shown, status
    finally:
        os.close(master)


def check_programs(prefix, elsewhere):
    """The installed programs, run from a directory that is not theirs."""
    shown, status = run_viewer(os.path.join(prefix, "bin/dravik"), elsewhere)
    check(b"Zandrelic Manual" in shown and b"unable to open help file" not in shown,
          f"the installed viewer showed no manual: {shown[-200:]!r}")
    check(status == 0, f"the installed viewer ended with status {status}")
    done = subprocess.run([os.path.join(prefix, "bin/dravik"), "/version"], cwd=elsewhere,
                          capture_output=True, text=True, timeout=20)
    check(done.returncode == 0 and done.stdout.startswith("dravik - Version"),
          f"dravik /version: {done.returncode} {done.stdout!r}")
    done = subprocess.run([os.path.join(prefix, "bin/dravikc"), "list",
                           os.path.join(prefix, "lib/dravik/dravik.dat")],
                          cwd=elsewhere, capture_output=True, text=True, timeout=20)
    check(done.returncode == 0 and "DocToc" in done.stdout,
          f"dravikc list of the installed manual: {done.returncode} {done.stderr!r}")
    if shutil.which("man"):
        # What `man dravik` finds with the tree's man directory on the path.
        env = dict(os.environ, MANPATH=os.path.join(prefix, "share/man"))
        for page in ("dravik", "dravikc"):
            done = subprocess.run(["man", "-w", page], env=env, capture_output=True, text=True,
                                  cwd=elsewhere, timeout=20)
            want = os.path.join(prefix, f"share/man/man1/{page}.1.gz")
            check(done.stdout.strip() == want, f"man -w {page}: {done.stdout.strip()!r}, want {want!r}")


def case_tree(build, work):
    prefix = os.path.join(work, "prefix")
    done = subprocess.run([CMAKE, "--install", build, "--prefix", prefix],
                          capture_output=True, text=True, timeout=120)
    check(done.returncode == 0, f"cmake --install: {done.returncode}\n{done.stdout}{done.stderr}")
    check_tree(prefix)
    # A tree moved whole keeps working: the link is relative.
    moved = os.path.join(work, "moved")
    os.rename(prefix, moved)
    elsewhere = os.path.join(work, "elsewhere")
    os.makedirs(elsewhere)
    check_programs(moved, elsewhere)
    print("install tree: ok")


def installed_version(package):
    done = subprocess.run(["dpkg-query", "-W", "-f=${Status} ${Version}", package],
                          capture_output=True, text=True)
    fields = done.stdout.split()
    if done.returncode != 0 or fields[:3] != ["install", "ok", "installed"]:
        return None
    return fields[3]


def dependency_met(alternative):
    """One alternative of a Depends field, such as "libc6 (>= 2.34)"."""
    name, _, constraint = alternative.strip().partition(" ")
    version = installed_version(name.split(":")[0])
    if version is None:
        return False
    if not constraint:
        return True
    relation, wanted = constraint.strip("() ").split()
    return subprocess.run(["dpkg", "--compare-versions", version, relation, wanted]).returncode == 0


def case_package(build, work):
    for tool in (CPACK, "dpkg-deb", "dpkg-shlibdeps", "file", "lintian"):
        if not shutil.which(tool):
            return tool_missing(tool, "debian package")
    out = os.path.join(work, "package")
    done = subprocess.run([CPACK, "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"),
                           "-B", out], capture_output=True, text=True, timeout=300)
    check(done.returncode == 0, f"cpack: {done.returncode}\n{done.stdout}{done.stderr}")
    debs = [name for name in os.listdir(out) if name.endswith(".deb")]
    check(len(debs) == 1, f"cpack made {debs}")
    deb = os.path.join(out, debs[0])

    def field(name):
        return subprocess.run(["dpkg-deb", "-f", deb, name], capture_output=True, text=True,
                              check=True).stdout.strip()

    check(field("Package") == "dravik", f"package name {field('Package')!r}")
    check_debian_version(field("Version"), build)
    if os.environ.get("DRAVIK_RELEASE_BUILD") == "1":
        # Every hint, the pedantic and informational ones too; the package's
        # own overrides say why the two that do not apply are left.
        done = subprocess.run(["lintian", "-I", "--pedantic", deb], capture_output=True, text=True,
                              timeout=120)
        said = done.stdout + "".join(line + "\n" for line in done.stderr.splitlines()
                                     if "running with root privileges" not in line)
        check(done.returncode == 0 and not said, f"lintian -I --pedantic: {done.returncode}\n{said}")
    else:
        print("debian package: not a release build, so not one for lintian")
    depends = field("Depends")
    for library in ("libc6", "libstdc++6", "zlib1g"):
        check(library in depends, f"Depends {depends!r} does not name {library}")
    # What dpkg -i would ask for is on this machine, the one it was built on.
    for group in depends.split(","):
        check(any(dependency_met(a) for a in group.split("|")), f"dependency {group.strip()!r} not met")

    root = os.path.join(work, "root")
    subprocess.run(["dpkg-deb", "-x", deb, root], check=True, timeout=60)
    prefix = os.path.join(root, "usr")
    check_tree(prefix)
    packed = {os.path.relpath(os.path.join(d, f), prefix) for d, _, files in os.walk(root) for f in files}
    extra = sorted(packed - set(FILES) - {"bin/dravik"})
    check(not extra, f"the package holds more than the install tree: {extra}")
    elsewhere = os.path.join(work, "elsewhere")
    os.makedirs(elsewhere)
    check_programs(prefix, elsewhere)
    print(f"debian package: ok ({debs[0]}, Depends: {depends})")


def program_version(build):
    """The release as the built programs say it ("0.7b")."""
    done = subprocess.run([os.path.join(build, "dravikc"), "--version"], capture_output=True,
                          text=True, timeout=20)
    check(done.returncode == 0 and done.stdout.startswith("dravikc (dravik) "),
          f"dravikc --version: {done.returncode} {done.stdout!r}")
    return done.stdout.split()[-1]


def check_debian_version(version, build):
    """The package's version is the program's in Debian's form: a letter
    after the numbers is a pre-release, after a "~", which sorts it before
    the release of the bare numbers."""
    said = program_version(build)
    numbers = re.match(r"[0-9.]*", said).group(0)
    want = numbers + ("~" + said[len(numbers):] if said != numbers else "")
    check(version == want, f"the package's version {version!r}, want {want!r} for {said!r}")
    if said != numbers:
        done = subprocess.run(["dpkg", "--compare-versions", version, "lt", numbers])
        check(done.returncode == 0, f"{version} does not sort before {numbers}")


def case_man(build, work):
    for tool in ("groff", "mandoc"):
        if not shutil.which(tool):
            return tool_missing(tool, "man pages")
    # A prefix of its own, with a hyphen that the pages must write as "\-".
    prefix = os.path.join(work, "opt-dravik")
    done = subprocess.run([CMAKE, "--install", build, "--prefix", prefix],
                          capture_output=True, text=True, timeout=120)
    check(done.returncode == 0, f"cmake --install: {done.returncode}\n{done.stdout}{done.stderr}")
    version = program_version(build)
    for page in ("dravik.1", "dravikc.1"):
        path = os.path.join(work, page)
        with gzip.open(os.path.join(prefix, "share/man/man1", page + ".gz")) as packed, \
                open(path, "wb") as plain:
            plain.write(packed.read())
        done = subprocess.run(["groff", "-man", "-ww", "-z", path], capture_output=True, text=True,
                              timeout=30)
        check(done.returncode == 0 and not done.stderr, f"groff -man -ww -z {page}: {done.stderr}")
        done = subprocess.run(["mandoc", "-Tlint", path], capture_output=True, text=True, timeout=30)
        check(done.returncode == 0 and not done.stdout + done.stderr,
              f"mandoc -Tlint {page}: {done.stdout}{done.stderr}")
        with open(path, encoding="utf-8") as f:
            source = f.read()
        title = next(line for line in source.splitlines() if line.startswith(".TH "))
        check(f'"dravik {version}"' in title, f"{page}: {title.strip()!r} does not name dravik {version}")
        text = subprocess.run(["groff", "-man", "-Tascii", "-P-cbou", path], capture_output=True,
                              text=True, timeout=30).stdout
        headings = [line for line in text.splitlines() if line and not line[0].isspace()]
        missing = [s for s in PAGE_SECTIONS[page] if s not in headings]
        check(not missing, f"{page}: no section {missing}")
        check_files_section(page, source, prefix)
        if page == "dravik.1":
            keys = text[text.index("\nKEYS\n"):text.index("\nENVIRONMENT\n")]
            unnamed = [k for k in readme_keys(os.path.join(SOURCE_DIR, "README.md")) if k not in keys]
            check(not unnamed, f"{page}: the README's keys {unnamed} are not in its KEYS")
    print("man pages: ok")


def check_files_section(page, source, prefix):
    """FILES names the paths of this installation, and each one is there."""
    lines = source.splitlines()
    section = lines[lines.index(".SH FILES") + 1:]
    section = section[:next((i for i, line in enumerate(section) if line.startswith(".SH ")), None)]
    named = [line[3:].replace("\\-", "-").replace("\\e", "\\") for line in section
             if line.startswith(".I ")]
    check(named, f"{page}: FILES names no path")
    for path in named:
        check(path.startswith(prefix + "/"), f"{page}: FILES names {path}, outside {prefix}")
        check(os.path.lexists(path), f"{page}: FILES names {path}, which was not installed")


def readme_keys(readme):
    """The keys the README's key table names, each as it is written."""
    keys = []
    with open(readme, encoding="utf-8") as f:
        rows = [line for line in f if line.startswith("| ")]
    for row in rows[rows.index("| Keys | Do |\n") + 1:]:
        cells = row.split("|")
        if len(cells) < 3 or cells[1].strip().startswith("Folder"):
            break
        for key in cells[1].replace(" / ", ", ").split(","):
            key = key.strip()
            if key and key not in ("arrows", "a letter"):
                keys.append(key)
    return keys


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("tree", "package", "man"):
        sys.exit(__doc__)
    case = {"tree": case_tree, "package": case_package, "man": case_man}[sys.argv[1]]
    with tempfile.TemporaryDirectory(prefix="dravik-install-") as work:
        try:
            return case(os.path.abspath(sys.argv[2]), work) or 0
        except Failure as why:
            print(f"{sys.argv[1]}: FAILED: {why}")
            return 1


if __name__ == "__main__":
    sys.exit(main())
