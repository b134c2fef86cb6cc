#!/usr/bin/env python3
"""Draws the program icon, a fishing bobber on a ripple, and writes it as fenwater.ico
(16, 32 and 48 pixels, 32-bit BGRA with an AND mask). Run: python3 app/make_icon.py"""
import math
import os
import struct


def pixel(size, x, y):
    """BGRA colour of the pixel centre (x+0.5, y+0.5) in a size-by-size icon."""
    s = size / 32.0
    px, py = (x + 0.5) / s, (y + 0.5) / s  # in 32-pixel units
    cx, cy, r = 16.0, 17.0, 9.5
    d = math.hypot(px - cx, py - cy)
    # antenna on top of the bobber
    if abs(px - cx) <= 1.0 and 3.0 <= py <= cy - r + 0.5:
        return (40, 40, 40, 255)
    if d <= r:
        if d > r - 1.3:
            return (30, 30, 30, 255)                    # outline
        if abs(py - cy) <= 1.0:
            return (30, 30, 30, 255)                    # band between the halves
        if py < cy:
            shade = 1.0 if math.hypot(px - 13, py - 12) > 3 else 1.25
            return (40, 40, min(255, int(215 * shade)), 255)  # red top with a highlight
        return (245, 245, 245, 255)                     # white bottom
    # blue ripple under the bobber
    e = ((px - cx) / 14.5) ** 2 + ((py - 27.5) / 3.2) ** 2
    if 0.75 <= e <= 1.0 and py > 25.5:
        return (220, 140, 40, 255)
    return (0, 0, 0, 0)


def image(size):
    rows = []
    mask_rows = []
    stride = ((size + 31) // 32) * 4
    for y in reversed(range(size)):  # bottom-up rows
        row = bytearray()
        bits = bytearray(stride)
        for x in range(size):
            b, g, r, a = pixel(size, x, y)
            row += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        rows.append(bytes(row))
        mask_rows.append(bytes(bits))
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    return header + b''.join(rows) + b''.join(mask_rows)


def main():
    sizes = [16, 32, 48]
    images = [image(s) for s in sizes]
    out = struct.pack('<HHH', 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for s, data in zip(sizes, images):
        out += struct.pack('<BBBBHHII', s, s, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b''.join(images)
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'fenwater.ico')
    with open(path, 'wb') as f:
        f.write(out)


if __name__ == '__main__':
    main()
