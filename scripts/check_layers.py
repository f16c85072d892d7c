#!/usr/bin/env python3
"""Fails when a source file includes a header of a folder above its own.

The folders stack as helpfile < pages < toolkit < toolkit/terminal (or
toolkit/wincon) < controls < view < app; a folder may include its own
headers and those of the folders below it.  The help compiler in tools/
may use helpfile and pages only.  Tests, benchmarks and fuzz targets may include anything.
"""
import pathlib
import re
import sys

LEVELS = {
    "helpfile": 0,
    "pages": 1,
    "toolkit": 2,
    "toolkit/terminal": 3,
    "toolkit/wincon": 3,
    "controls": 4,
    "view": 5,
    "app": 6,
}
# What each folder outside the stack may include.
ALLOWED = {"tools": {"pages", "helpfile", "tools"}}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(path: str) -> str:
    parts = path.split("/")
    if len(parts) > 2 and "/".join(parts[:2]) in LEVELS:
        return "/".join(parts[:2])
    return parts[0]


def allowed(source: str, header: str) -> bool:
    if source in ALLOWED:
        return header in ALLOWED[source]
    if source == header:
        return True
    if source in LEVELS and header in LEVELS:
        # Two folders on one level (the two console devices) never meet.
        return LEVELS[header] < LEVELS[source]
    return False


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    faults = []
    for top in list(LEVELS) + list(ALLOWED):
        for path in sorted((root / top).glob("*.[ch]*")):
            source = folder_of(path.relative_to(root).as_posix())
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match or "/" not in match.group(1):
                    continue
                header = folder_of(match.group(1))
                if not allowed(source, header):
                    faults.append(f"{path.relative_to(root)}:{number}: {source} includes {match.group(1)}")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} include(s) of a higher folder" if faults else "every include looks down")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
