#!/usr/bin/env python3
"""Turns a pixel-art text file (one character per pixel, "image N" headers, each followed by its rows)
into an uncompressed BMP, the pictures side by side. Every picture in a file has the size of the
first one (its first row's length by its row count): 16 x 16 for the toolbar, 32 x 32 for the icon.
A file without "image" headers is one picture.

By default the BMP has 4 bits per pixel and the standard 16-colour palette. A line "bits 1" before
the first picture makes a 1-bit BMP instead, whose pixels are 'k' (0, black: drawn in the text
colour) and 'w' or '.' (1, white: drawn in the background colour); `--bits 1` on the command line
does the same for a file without that line.

Usage: make_bitmap.py [--bits 1] toolbar114.txt toolbar114.bmp
"""
import struct
import sys

PALETTE = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
           (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
           (255, 0, 255), (0, 255, 255), (255, 255, 255)]
# '-' is fuchsia too: the icon's see-through colour reads better as a dash than as a letter.
INDEX = {'k': 0, 'm': 1, 'G': 2, 'o': 3, 'n': 4, 'p': 5, 't': 6, '.': 7, 'g': 8, 'r': 9, 'l': 10, 'y': 11,
         'b': 12, 'f': 13, '-': 13, 'e': 14, 'w': 15}


INDEX_1BIT = {'k': 0, 'w': 1, '.': 1}


def read_images(path, bits=4):
    images, current = [], None
    index = INDEX_1BIT if bits == 1 else INDEX
    for number, raw in enumerate(open(path, encoding='utf-8'), 1):
        line = raw.rstrip('\n')
        if not line or line.startswith('#'):
            continue
        if line == 'bits 1' and not images:
            bits, index = 1, INDEX_1BIT
            continue
        if current is None and not line.startswith('image '):
            current = []
            images.append(current)
        if line.startswith('image '):
            current = []
            images.append(current)
            continue
        width = len(images[0][0]) if images and images[0] else len(line)
        if current is None or len(line) != width or any(c not in index for c in line):
            sys.exit(f'{path}:{number}: bad row {line!r}')
        current.append([index[c] for c in line])
    if not images or not images[0]:
        sys.exit(f'{path}: no picture')
    for i, rows in enumerate(images):
        if len(rows) != len(images[0]):
            sys.exit(f'{path}: image {i} has {len(rows)} rows, not {len(images[0])}')
    return images, bits


def pack_row(row, bits):
    per_byte = 8 // bits
    packed = bytearray()
    for x in range(0, len(row), per_byte):
        byte = 0
        for i, v in enumerate(row[x:x + per_byte]):
            byte |= v << (8 - bits * (i + 1))
        packed.append(byte)
    return packed


def write_bmp(images, bits, path):
    width, height = len(images[0][0]) * len(images), len(images[0])
    stride = ((width * bits + 31) // 32) * 4
    pixels = bytearray()
    for y in reversed(range(height)):  # BMP rows go from the bottom up
        packed = pack_row([v for rows in images for v in rows[y]], bits)
        pixels += packed + bytes(stride - len(packed))
    colours = PALETTE if bits == 4 else [(0, 0, 0), (255, 255, 255)]
    palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in colours)
    offset = 14 + 40 + len(palette)
    header = struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, 0, len(pixels), 2835, 2835, len(colours), 0)
    with open(path, 'wb') as out:
        out.write(header + info + palette + pixels)


if __name__ == '__main__':
    args = sys.argv[1:]
    bits = 4
    if args[:1] == ['--bits']:
        bits, args = int(args[1]), args[2:]
    if bits not in (1, 4) or len(args) != 2:
        sys.exit(__doc__)
    write_bmp(*read_images(args[0], bits), args[1])
