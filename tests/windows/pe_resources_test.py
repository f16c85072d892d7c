#!/usr/bin/env python3
"""The resources of the Windows programs, read out of the PE files.

    pe_resources_test.py STRIP VERSION PROGRAM.exe DESCRIPTION [PROGRAM.exe DESCRIPTION]...

VERSION is the release (0.7b), DESCRIPTION the program's.  Each program is
checked as built and as shipped, after STRIP (the cross toolchain's strip,
which the zip's programs pass through).  In each: an application manifest (resource 1 of type
RT_MANIFEST) that is long-path aware and names Windows 10 and 11 among the
systems it supports, and a version block (VS_VERSION_INFO) whose numbers,
version strings, product name, description and file name are the release's
and the program's.  The reader trusts no offset it has not checked.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

RT_VERSION = 16
RT_MANIFEST = 24
WINDOWS_10_AND_11 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"
ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"
SETTINGS_2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"
VS_FF_PRERELEASE = 0x2


class Bad(Exception):
    pass


def unpack(form, data, offset):
    if offset < 0 or offset + struct.calcsize(form) > len(data):
        raise Bad(f"a read of {struct.calcsize(form)} bytes at {offset} is outside the file")
    return struct.unpack_from(form, data, offset)


class PeFile:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise Bad("no MZ header")
        (pe,) = unpack("<I", data, 0x3C)
        if data[pe:pe + 4] != b"PE\0\0":
            raise Bad("no PE signature")
        _, sections, _, _, _, optional_size, _ = unpack("<HHIIIHH", data, pe + 4)
        optional = pe + 24
        (magic,) = unpack("<H", data, optional)
        if magic != 0x20B:
            raise Bad(f"not a PE32+ file (optional header magic {magic:#x})")
        # PE32+: the data directories begin 112 bytes in; the third is the resources'.
        (directories,) = unpack("<I", data, optional + 108)
        if directories < 3:
            raise Bad("no resource directory entry")
        self.resources, _ = unpack("<II", data, optional + 112 + 2 * 8)
        self.sections = []
        for n in range(sections):
            _, virtual_size, address, raw_size, raw_offset = unpack("<8sIIII", data, optional + optional_size + 40 * n)
            self.sections.append((address, max(virtual_size, raw_size), raw_offset, raw_size))

    def offset(self, rva):
        for address, size, raw_offset, raw_size in self.sections:
            if address <= rva < address + size and rva - address < raw_size:
                return raw_offset + rva - address
        raise Bad(f"address {rva:#x} is in no section")

    def resource(self, kind, ident):
        """The bytes of resource `ident` of type `kind` (its first language)."""
        if not self.resources:
            raise Bad("no resources")
        base = self.offset(self.resources)
        entry = self.entry(base, base, kind, "type")
        entry = self.entry(base, entry, ident, f"resource {ident} of type {kind}")
        entry = self.entry(base, entry, None, f"a language of resource {ident}")
        rva, size = unpack("<II", self.data, entry)
        start = self.offset(rva)
        if start + size > len(self.data):
            raise Bad(f"resource {ident} of type {kind} runs past the end of the file")
        return self.data[start:start + size]

    def entry(self, base, directory, ident, what):
        """Where the entry `ident` of the directory at `directory` leads (a
        directory below or a data entry), or its first entry's when `ident`
        is None; the entries' offsets count from the resources' `base`."""
        named, numbered = unpack("<HH", self.data, directory + 12)
        for n in range(named + numbered):
            key, target = unpack("<II", self.data, directory + 16 + 8 * n)
            if ident is None or (not key & 0x80000000 and key == ident):
                return base + (target & 0x7FFFFFFF)
        raise Bad(f"no {what}")


def version_blocks(data, offset=0, end=None):
    """The block tree of a version resource: (key, value bytes, text?, children)."""
    end = len(data) if end is None else end
    blocks = []
    while offset + 6 <= end:
        length, value_length, text = unpack("<HHH", data, offset)
        if length < 6 or offset + length > end:
            raise Bad(f"a version block of {length} bytes at {offset} does not fit")
        key_end = offset + 6
        while data[key_end:key_end + 2] != b"\0\0":
            key_end += 2
            if key_end >= offset + length:
                raise Bad("a version block's key does not end")
        key = data[offset + 6:key_end].decode("utf-16-le")
        value_start = (key_end + 2 + 3) & ~3
        value_size = value_length * 2 if text else value_length
        value = data[value_start:value_start + value_size]
        children_start = (value_start + value_size + 3) & ~3
        blocks.append((key, value, bool(text), version_blocks(data, children_start, offset + length)))
        offset = (offset + length + 3) & ~3
    return blocks


def check_manifest(manifest, failures, name):
    try:
        root = ElementTree.fromstring(manifest)
    except ElementTree.ParseError as why:
        failures.append(f"{name}: the manifest is not XML: {why}")
        return
    if root.tag != ASM_V1 + "assembly":
        failures.append(f"{name}: the manifest's root is {root.tag}")
    systems = [e.get("Id") for e in root.iter(COMPATIBILITY + "supportedOS")]
    if WINDOWS_10_AND_11 not in systems:
        failures.append(f"{name}: the manifest supports {systems}, not Windows 10 and 11")
    aware = [e.text.strip() for e in root.iter(SETTINGS_2016 + "longPathAware") if e.text]
    if aware != ["true"]:
        failures.append(f"{name}: the manifest's longPathAware is {aware}")
    settings = [e for e in root.iter(ASM_V3 + "windowsSettings")]
    if not settings:
        failures.append(f"{name}: the manifest has no windowsSettings")


def check_version(resource, failures, label, name, version, description):
    blocks = version_blocks(resource)
    if len(blocks) != 1 or blocks[0][0] != "VS_VERSION_INFO":
        failures.append(f"{label}: no VS_VERSION_INFO block: {[b[0] for b in blocks]}")
        return
    _, fixed, _, children = blocks[0]
    if len(fixed) != 52 or unpack("<I", fixed, 0)[0] != 0xFEEF04BD:
        failures.append(f"{label}: no fixed file information")
        return
    _, _, file_ms, file_ls, product_ms, product_ls, mask, flags = unpack("<8I", fixed, 0)
    numbers = [file_ms >> 16, file_ms & 0xFFFF, file_ls >> 16, file_ls & 0xFFFF]
    digits = version.rstrip("abcdefghijklmnopqrstuvwxyz")
    want = [int(part) for part in digits.split(".")] + [0] * (4 - len(digits.split(".")))
    if numbers != want or (product_ms, product_ls) != (file_ms, file_ls):
        failures.append(f"{label}: file version {numbers}, want {want} for {version}")
    if bool(flags & mask & VS_FF_PRERELEASE) != (digits != version):
        failures.append(f"{label}: the pre-release flag is {bool(flags & VS_FF_PRERELEASE)} for {version}")
    strings = {}
    for key, _, _, tables in children:
        if key == "StringFileInfo":
            for _, _, _, values in tables:
                strings.update({k: v.decode("utf-16-le").rstrip("\0") for k, v, _, _ in values})
    want = {"ProductName": "dravik", "FileVersion": version, "ProductVersion": version,
            "FileDescription": description, "OriginalFilename": name}
    for key, value in want.items():
        if strings.get(key) != value:
            failures.append(f"{label}: {key} is {strings.get(key)!r}, want {value!r}")


def main():
    if len(sys.argv) < 5 or len(sys.argv) % 2 == 0:
        sys.exit(__doc__)
    strip, version = sys.argv[1:3]
    programs = list(zip(sys.argv[3::2], sys.argv[4::2]))
    failures = []
    with tempfile.TemporaryDirectory(prefix="dravik-resources-") as work:
        for path, description in programs:
            name = os.path.basename(path)
            stripped = os.path.join(work, name)
            shutil.copyfile(path, stripped)
            subprocess.run([strip, stripped], check=True, timeout=60)
            for program, label in ((path, name), (stripped, f"{name} (stripped)")):
                try:
                    with open(program, "rb") as f:
                        pe = PeFile(f.read())
                    check_manifest(pe.resource(RT_MANIFEST, 1), failures, label)
                    check_version(pe.resource(RT_VERSION, 1), failures, label, name, version, description)
                except Bad as why:
                    failures.append(f"{label}: {why}")
    for failure in failures:
        print(f"FAILED: {failure}")
    if not failures:
        print(f"the manifest and the version block of {len(programs)} programs: ok")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
