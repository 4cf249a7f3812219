#!/usr/bin/env python3
"""Writes skin_500x700.png: a 500 x 700 8-bit RGBA picture laid out like the
widget's skins (IHDR, pHYs, iCCP, cHRM, one IDAT, IEND), with known pixels:
top-left (0, 0) is red 255 at alpha 128; the top row beyond x = 250 is fully
transparent but coloured; the bottom row is opaque."""
import struct
import zlib

W, H = 500, 700


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def pixel(x, y):
    if (x, y) == (0, 0):
        return (255, 0, 0, 128)
    if y == 0 and x > 250:
        return (200, 100, 50, 0)
    if y == H - 1:
        return (x % 256, 90, 200, 255)
    return ((x * 3) % 256, (y * 5) % 256, (x + y) % 256, (x * y) % 256)


# Rows alternate between the filters None and Sub.
raw = bytearray()
stride = W * 4
for y in range(H):
    line = bytearray()
    for x in range(W):
        line.extend(pixel(x, y))
    if y % 2:
        raw.append(1)
        raw.extend((line[i] - (line[i - 4] if i >= 4 else 0)) & 255 for i in range(stride))
    else:
        raw.append(0)
        raw.extend(line)

png = b"\x89PNG\r\n\x1a\n"
png += chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0))
png += chunk(b"pHYs", struct.pack(">IIB", 3780, 3780, 1))
png += chunk(b"iCCP", b"sRGB\x00\x00" + zlib.compress(b"not a real profile" * 8))
png += chunk(b"cHRM", struct.pack(">8I", 31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000))
png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
png += chunk(b"IEND", b"")
with open("skin_500x700.png", "wb") as f:
    f.write(png)
