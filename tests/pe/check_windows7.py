#!/usr/bin/python3
"""Checks that a built Fennoria6Diag.exe asks for nothing that Windows 7 SP1 lacks.

Usage: check_windows7.py EXPORTS_LIST EXE

EXPORTS_LIST is windows7_exports.txt: under each DLL's name in brackets, the functions that DLL
of Windows 7 SP1 exports. Every function the executable imports must be there for its DLL and
the executable's architecture: at load time, and delayed where the header's delay-import
directory names them (GNU ld leaves it empty for dlltool's delay libraries). The subsystem
version in the header, which the loader refuses above its own, must be 6.1 at most.
"""
import os
import sys

import pefile

ARCHITECTURES = {
    pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_I386"]: "i386",
    pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_AMD64"]: "amd64",
}
WINDOWS_7 = (6, 1)
ADVICE = """\
The oldest Windows the product runs on is Windows 7 SP1 (README, "For users on Windows").
Look each function above up: "Minimum supported client" in Microsoft's documentation, or the
export table of that DLL on a Windows 7 SP1 machine, for this architecture. If Windows 7 SP1
has it, add it under its DLL to
    {list}
If not, do without it (after a toolchain update, an option or an older routine may do); name
a newer oldest Windows in the README only on purpose, and the list with it."""


def sort_key(name):
    return (name.lower(), name)


def read_exports(path):
    """{dll in lower case: {name: architectures or None for both}} and the list's own faults."""
    exports, faults = {}, []
    dll = None
    for number, line in enumerate(open(path, encoding="utf-8"), 1):
        words = line.split()
        where = f"{path}:{number}"
        if not words or (words[0].startswith("#") and not words[0][1:].isdigit()):
            continue
        if words[0].startswith("["):
            if len(words) != 1 or not words[0].endswith("]"):
                faults.append(f"{where}: a DLL's heading is [NAME.dll]")
                continue
            dll = words[0][1:-1].lower()
            if dll in exports:
                faults.append(f"{where}: [{dll}] a second time")
            exports.setdefault(dll, {})
            continue
        if dll is None:
            faults.append(f"{where}: {words[0]} before the first DLL's heading")
            continue
        name, architectures = words[0], set(words[1:])
        if not architectures <= set(ARCHITECTURES.values()):
            faults.append(f"{where}: after the name, only {' or '.join(ARCHITECTURES.values())}")
        names = exports[dll]
        if name in names:
            faults.append(f"{where}: {name} a second time under [{dll}]")
        elif names and sort_key(name) < sort_key(list(names)[-1]):
            faults.append(f"{where}: {name} out of order, ignoring case, under [{dll}]")
        names[name] = architectures or None
    return exports, faults


def imported_functions(pe):
    """(dll as written, function name or #ordinal), load-time and delayed imports alike."""
    for attribute in ("DIRECTORY_ENTRY_IMPORT", "DIRECTORY_ENTRY_DELAY_IMPORT"):
        for entry in getattr(pe, attribute, []):
            for function in entry.imports:
                name = function.name.decode() if function.name else f"#{function.ordinal}"
                yield entry.dll.decode(), name


def failures(exports, exports_path, pe):
    machine = pe.FILE_HEADER.Machine
    if machine not in ARCHITECTURES:
        return [f"machine {machine:#x}: neither i386 nor amd64"]
    arch = ARCHITECTURES[machine]
    found = []
    header = pe.OPTIONAL_HEADER
    subsystem = (header.MajorSubsystemVersion, header.MinorSubsystemVersion)
    if subsystem > WINDOWS_7:
        found.append(
            f"subsystem version {subsystem[0]}.{subsystem[1]} in the PE header: the loader of "
            f"Windows 7 SP1 ({WINDOWS_7[0]}.{WINDOWS_7[1]}) refuses to start it"
        )
    unlisted = {}
    for dll, name in imported_functions(pe):
        names = exports.get(dll.lower())
        if names is None:
            unlisted.setdefault(dll, []).append(name)
            continue
        if name not in names:
            found.append(f"{dll}!{name} ({arch}): not in the list of Windows 7 SP1's exports, {exports_path}")
        elif names[name] is not None and arch not in names[name]:
            only = " and ".join(sorted(names[name]))
            found.append(
                f"{dll}!{name} ({arch}): the list of Windows 7 SP1's exports, {exports_path}, "
                f"has it for {only} only"
            )
    for dll, names in unlisted.items():
        found.append(
            f"{dll}, for {', '.join(names)} ({arch}): a DLL that the list of Windows 7 SP1's "
            f"exports, {exports_path}, does not name"
        )
    return found


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    exports_path, path = argv[1], argv[2]
    exports, faults = read_exports(exports_path)
    if faults:
        for fault in faults:
            print(f"FAILED {fault}")
        return 1
    if not os.path.isfile(path):
        print(f"FAILED {path} does not exist: build it first")
        return 1
    pe = pefile.PE(path, fast_load=True)
    pe.parse_data_directories(
        directories=[
            pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_IMPORT"],
            pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT"],
        ]
    )
    imports = list(imported_functions(pe))
    dlls = sorted({dll for dll, _ in imports}, key=str.lower)
    print(f"{path}: {len(imports)} imported functions from {', '.join(dlls)}")
    found = failures(exports, exports_path, pe)
    for failure in found:
        print(f"FAILED {path}: {failure}")
    if found:
        print(ADVICE.format(list=exports_path))
        return 1
    print("all of them exported by Windows 7 SP1")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
