#!/usr/bin/python3
"""Converts a binary PPM (P6, 8 bits) to PNG: ppm-to-png.py IN.ppm OUT.png"""
import struct
import sys
import zlib

data = open(sys.argv[1], "rb").read()
fields, at = [], 0
while len(fields) < 4:
    while data[at:at + 1].isspace():
        at += 1
    end = at
    while not data[end:end + 1].isspace():
        end += 1
    fields.append(data[at:end])
    at = end
magic, w, h = fields[0], int(fields[1]), int(fields[2])
assert magic == b"P6" and int(fields[3]) == 255
pixels = data[at + 1:at + 1 + w * h * 3]
rows = b"".join(b"\0" + pixels[y * w * 3:(y + 1) * w * 3] for y in range(h))


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
open(sys.argv[2], "wb").write(png)
