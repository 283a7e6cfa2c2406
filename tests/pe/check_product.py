#!/usr/bin/python3
"""Reads a built Fennoria6Diag.exe with pefile and checks what Windows and its shell see of it.

Usage: check_product.py i386 EXE
       check_product.py amd64 EXE X86_TWIN_EXE

The x86-64 build must carry the i686 build's manifest with "amd64" in place of "x86" and every
other byte the same; the twin is the i686 product it is compared with.
"""
import os
import struct
import sys
import xml.etree.ElementTree as ElementTree

import pefile

MACHINES = {
    "i386": pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_I386"],
    "amd64": pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_AMD64"],
}
WINDOWS_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll", "advapi32.dll", "msvcrt.dll"}
GERMAN = 1031
ASM = "{urn:schemas-microsoft-com:asm.v1}"


def expected_manifest(arch):
    """The manifest as (tag, attributes, text, children), namespaces spelled out."""
    return (
        ASM + "assembly",
        {"manifestVersion": "1.0"},
        "",
        [
            (
                ASM + "assemblyIdentity",
                {"version": "5.1.0.0", "processorArchitecture": arch, "name": "Quarby.Fennoria6.Diag", "type": "win32"},
                "",
                [],
            ),
            (ASM + "description", {}, "Windows Shell", []),
            (
                ASM + "dependency",
                {},
                "",
                [
                    (
                        ASM + "dependentAssembly",
                        {},
                        "",
                        [
                            (
                                ASM + "assemblyIdentity",
                                {
                                    "type": "win32",
                                    "name": "Microsoft.Windows.Common-Controls",
                                    "version": "6.0.0.0",
                                    "processorArchitecture": arch,
                                    "publicKeyToken": "6595b64144ccf1df",
                                    "language": "*",
                                },
                                "",
                                [],
                            )
                        ],
                    )
                ],
            ),
        ],
    )


class Checks:
    def __init__(self, name):
        self.name = name
        self.failures = []

    def expect(self, what, expected, seen):
        if expected != seen:
            self.failures.append(f"{what}: expected {expected!r}, seen {seen!r}")

    def fail(self, message):
        self.failures.append(message)


def resource_entries(pe, type_id):
    if not hasattr(pe, "DIRECTORY_ENTRY_RESOURCE"):
        return []
    for entry in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if entry.id == type_id:
            return entry.directory.entries
    return []


def resource_bytes(pe, language_entry):
    data = language_entry.data.struct
    return pe.get_data(data.OffsetToData, data.Size)


def languages(name_entry):
    return name_entry.directory.entries


def tree(element):
    text = (element.text or "").strip()
    return (element.tag, dict(element.attrib), text, [tree(child) for child in element])


def differences(expected, seen, path=""):
    """Where two manifest trees differ, element by element, so a failure names the spot."""
    tag, attributes, text, children = expected
    here = f"{path}/{tag.replace(ASM, '')}"
    if seen[0] != tag:
        return [f"{path}: expected element {tag!r}, seen {seen[0]!r}"]
    found = []
    if seen[1] != attributes:
        found.append(f"{here} attributes: expected {attributes}, seen {seen[1]}")
    if seen[2] != text:
        found.append(f"{here} text: expected {text!r}, seen {seen[2]!r}")
    if [c[0] for c in seen[3]] != [c[0] for c in children]:
        names = lambda nodes: [c[0].replace(ASM, "") for c in nodes]
        found.append(f"{here} children: expected {names(children)}, seen {names(seen[3])}")
    else:
        for want, got in zip(children, seen[3]):
            found += differences(want, got, here)
    return found


def manifest_bytes(pe, checks):
    names = resource_entries(pe, pefile.RESOURCE_TYPE["RT_MANIFEST"])
    checks.expect("manifest resources (identifiers)", [1], [n.id for n in names])
    ones = [n for n in names if n.id == 1]
    if not ones or len(languages(ones[0])) != 1:
        checks.fail("manifest 1: expected exactly one language")
        return None
    return resource_bytes(pe, languages(ones[0])[0])


def check_manifest(pe, arch, checks):
    raw = manifest_bytes(pe, checks)
    if raw is None:
        return None
    try:
        root = ElementTree.fromstring(raw)
    except ElementTree.ParseError as error:
        checks.fail(f"manifest is not XML: {error}")
        return raw
    for difference in differences(expected_manifest(arch), tree(root)):
        checks.fail(f"manifest {difference}")
    trust = [e.tag for e in root.iter() if e.tag.rpartition("}")[2].lower() == "trustinfo"]
    checks.expect("trustInfo elements", [], trust)
    return raw


def check_icon(pe, checks):
    groups = resource_entries(pe, pefile.RESOURCE_TYPE["RT_GROUP_ICON"])
    checks.expect("icon groups (names)", ["DEMO"], [str(g.name) if g.name else g.id for g in groups])
    if len(groups) != 1 or str(groups[0].name) != "DEMO":
        return
    group_languages = languages(groups[0])
    checks.expect("languages of icon group DEMO", [GERMAN], [l.id for l in group_languages])
    if not group_languages:
        return
    group = resource_bytes(pe, group_languages[0])
    reserved, kind, count = struct.unpack_from("<HHH", group)
    checks.expect("icon group header (reserved, type, count)", (0, 1, 1), (reserved, kind, count))
    if count != 1:
        return
    width, height, _colours, _reserved, _planes, bits, _size, icon_id = struct.unpack_from("<BBBBHHIH", group, 6)
    checks.expect("group entry: width, height, bits per pixel", (32, 32, 24), (width, height, bits))

    icons = {n.id: n for n in resource_entries(pe, pefile.RESOURCE_TYPE["RT_ICON"])}
    checks.expect("icon images", [icon_id], sorted(icons))
    if icon_id not in icons:
        return
    image = resource_bytes(pe, languages(icons[icon_id])[0])
    # A 24-bit icon image is a BITMAPINFOHEADER over colour and mask, twice as high as the icon.
    header_size, bmp_width, bmp_height, _planes, bmp_bits = struct.unpack_from("<IiiHH", image)
    checks.expect(
        "icon image: header size, width, height (colour + mask), bits per pixel",
        (40, 32, 64, 24),
        (header_size, bmp_width, bmp_height, bmp_bits),
    )


def check_exception_handlers(pe, checks):
    """The toolkit's i686 exception frame links a handler of its own in at fs:0. Windows calls it
    only where the image is not marked as having no handlers, and where the image lists no SafeSEH
    table, which would have to name that handler."""
    no_seh = pefile.DLL_CHARACTERISTICS["IMAGE_DLLCHARACTERISTICS_NO_SEH"]
    checks.expect("IMAGE_DLLCHARACTERISTICS_NO_SEH", 0, pe.OPTIONAL_HEADER.DllCharacteristics & no_seh)
    load_config = getattr(pe, "DIRECTORY_ENTRY_LOAD_CONFIG", None)
    table = getattr(load_config.struct, "SEHandlerTable", 0) if load_config else 0
    checks.expect("SafeSEH handler table", 0, table)


def check_product(path, arch, checks):
    if not os.path.isfile(path):
        checks.fail(f"{path} does not exist: build it first")
        return None
    print(f"{path}: {os.path.getsize(path)} bytes")
    pe = pefile.PE(path)
    checks.expect("machine", hex(MACHINES[arch]), hex(pe.FILE_HEADER.Machine))
    checks.expect(
        "subsystem",
        pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_GUI"],
        pe.OPTIONAL_HEADER.Subsystem,
    )
    imports = sorted(e.dll.decode().lower() for e in getattr(pe, "DIRECTORY_ENTRY_IMPORT", []))
    print(f"imports: {', '.join(imports)}")
    checks.expect("imports beyond Windows' own DLLs", [], [d for d in imports if d not in WINDOWS_DLLS])
    checks.expect(
        "symbol table (pointer, count)",
        (0, 0),
        (pe.FILE_HEADER.PointerToSymbolTable, pe.FILE_HEADER.NumberOfSymbols),
    )
    debug_sections = [s.Name.rstrip(b"\0").decode() for s in pe.sections if s.Name.startswith(b".debug")]
    checks.expect("debug sections", [], debug_sections)
    check_icon(pe, checks)
    if arch == "i386":
        check_exception_handlers(pe, checks)
    return check_manifest(pe, "x86" if arch == "i386" else "amd64", checks)


def main(argv):
    if len(argv) not in (3, 4) or argv[1] not in MACHINES or (argv[1] == "amd64") != (len(argv) == 4):
        print(__doc__, file=sys.stderr)
        return 2
    arch, path = argv[1], argv[2]
    checks = Checks(path)
    manifest = check_product(path, arch, checks)
    if arch == "amd64" and manifest is not None:
        twin = Checks(argv[3])
        twin_manifest = manifest_bytes(pefile.PE(argv[3]), twin) if os.path.isfile(argv[3]) else None
        if twin_manifest is None:
            checks.fail(f"no manifest to compare with in {argv[3]}")
        else:
            checks.expect(
                f"manifest with amd64 read as x86, against {argv[3]}",
                twin_manifest,
                manifest.replace(b'"amd64"', b'"x86"'),
            )
    for failure in checks.failures:
        print(f"FAILED {failure}")
    return 1 if checks.failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
