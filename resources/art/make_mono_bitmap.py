#!/usr/bin/env python3
"""Turns a one-bit pixel-art text file ('k' ink, '.' paper, one character per pixel, '#' starts a
comment line) into an uncompressed 1-bit BMP whose palette is black (index 0) and white (index 1).

Usage: make_mono_bitmap.py keyboard119.txt keyboard119.bmp
"""
import struct
import sys


def read_rows(path):
    rows = []
    for number, raw in enumerate(open(path, encoding='utf-8'), 1):
        line = raw.rstrip('\n')
        if not line or line.startswith('#'):
            continue
        if (rows and len(line) != len(rows[0])) or any(c not in 'k.' for c in line):
            sys.exit(f'{path}:{number}: bad row {line!r}')
        rows.append([0 if c == 'k' else 1 for c in line])
    if not rows:
        sys.exit(f'{path}: no picture')
    return rows


def write_bmp(rows, path):
    width, height = len(rows[0]), len(rows)
    stride = ((width + 31) // 32) * 4
    pixels = bytearray()
    for row in reversed(rows):  # BMP rows go from the bottom up
        packed = bytearray(stride)
        for x, bit in enumerate(row):
            packed[x // 8] |= bit << (7 - x % 8)
        pixels += packed
    palette = struct.pack('<BBBB', 0, 0, 0, 0) + struct.pack('<BBBB', 255, 255, 255, 0)
    offset = 14 + 40 + len(palette)
    header = struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 1, 0, len(pixels), 2835, 2835, 2, 0)
    with open(path, 'wb') as out:
        out.write(header + info + palette + pixels)


if __name__ == '__main__':
    write_bmp(read_rows(sys.argv[1]), sys.argv[2])
