#!/usr/bin/python3
"""Checks that executables name no folder of the machine that built them.

Usage: check_no_build_paths.py FOLDER... -- EXE...

The folders are the build machine's own (the sources, the build trees); beside them the usual
homes of checkouts and builds count too, in Unix and Windows spelling, as bytes and as UTF-16
(the resources' encoding).
"""
import sys

COMMON_FOLDERS = ["/work/", "/root/", "/home/", "/tmp/", "/build/"]


def spellings(folder):
    windows = folder.replace("/", "\\")
    texts = {folder, windows}
    return {encoded for text in texts for encoded in (text.encode(), text.encode("utf-16-le"))}


def context(data, offset, length):
    """The printable bytes around a find, so a failure shows whose path it is."""
    start = max(0, offset - 40)
    window = data[start : offset + length + 80]
    return "".join(chr(b) if 32 <= b < 127 else "." for b in window)


def main(argv):
    if "--" not in argv or argv.index("--") < 2 or argv.index("--") == len(argv) - 1:
        print(__doc__, file=sys.stderr)
        return 2
    split = argv.index("--")
    folders = [f.rstrip("/") + "/" for f in argv[1:split]] + COMMON_FOLDERS
    failures = []
    for path in argv[split + 1 :]:
        with open(path, "rb") as file:
            data = file.read()
        for folder in folders:
            for needle in spellings(folder):
                offset = data.find(needle)
                if offset >= 0:
                    failures.append(f"{path}: {folder!r} at {offset:#x}: {context(data, offset, len(needle))}")
        print(f"{path}: {len(data)} bytes read")
    for failure in failures:
        print(f"FAILED {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
