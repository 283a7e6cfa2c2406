#!/usr/bin/env python3
"""Writes resources/demo.ico: one 32 x 32 image with 24-bit colour, a white "F6" on blue."""
import struct
import sys

SIZE = 32
# 5 x 7 glyphs, one string per row, "#" set.
GLYPHS = {
    "F": ["#####", "#....", "#....", "####.", "#....", "#....", "#...."],
    "6": [".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."],
}


def pixel(x, y):
    for index, glyph in enumerate("F6"):
        gx, gy = (x - 5 - index * 12) // 2, (y - 9) // 2
        if 0 <= gx < 5 and 0 <= gy < 7 and GLYPHS[glyph][gy][gx] == "#":
            return (255, 255, 255)
    edge = x in (0, SIZE - 1) or y in (0, SIZE - 1)
    return (20, 40, 90) if edge else (40, 90 + y * 3, 170 + y * 2)


def image():
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 24, 0, 0, 0, 0, 0, 0)
    rows = []
    for y in reversed(range(SIZE)):  # bottom-up
        rows.append(b"".join(bytes((b, g, r)) for r, g, b in (pixel(x, y) for x in range(SIZE))))
    mask = bytes(SIZE // 8) * SIZE  # all opaque; 4 bytes a row
    return header + b"".join(rows) + mask


def main(path):
    data = image()
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 24, len(data), 6 + 16)
    with open(path, "wb") as f:
        f.write(directory + entry + data)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "resources/demo.ico")
