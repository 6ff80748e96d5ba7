#!/usr/bin/env python3
# Draws the update dialog's 32 x 32 picture (resource 146): a blue disc with a white arrow
# pointing down into a grey tray, "a download". Written from shapes by this script alone,
# anti-aliased by 4 x 4 supersampling, as an RGBA PNG with a transparent background.
#   python3 tools/gen_update_picture.py          # writes resources/146.png byte for byte
import math
import os
import struct
import zlib

SIZE = 32
SUB = 4   # samples per pixel along each axis

DISC = (38, 110, 200)
DISC_EDGE = (20, 64, 140)
ARROW = (255, 255, 255)
TRAY = (120, 128, 138)


def inside_disc(x, y):
    return math.hypot(x - 16.0, y - 13.0) <= 11.5


def inside_disc_core(x, y):
    return math.hypot(x - 16.0, y - 13.0) <= 10.3


def inside_arrow(x, y):
    # Shaft from y = 5 to 13.5, 5 wide; head from y = 12.5 to 20.5, a triangle 13 wide.
    if 13.5 <= x <= 18.5 and 5.0 <= y <= 13.5:
        return True
    if 12.5 <= y <= 20.5:
        half = 6.5 * (20.5 - y) / 8.0
        return abs(x - 16.0) <= half
    return False


def inside_tray(x, y):
    # A flat U below the disc: base 26.5 to 29.5, sides up to 23.
    if 4.0 <= x <= 28.0 and 26.5 <= y <= 29.5:
        return True
    if (4.0 <= x <= 7.0 or 25.0 <= x <= 28.0) and 23.0 <= y <= 29.5:
        return True
    return False


def sample(x, y):
    """Colour and coverage of one sample point: the topmost shape wins."""
    if inside_disc(x, y) and inside_arrow(x, y):
        return ARROW
    if inside_disc_core(x, y):
        return DISC
    if inside_disc(x, y):
        return DISC_EDGE
    if inside_tray(x, y):
        return TRAY
    return None


def render():
    rows = []
    for py in range(SIZE):
        row = bytearray()
        for px in range(SIZE):
            r = g = b = covered = 0
            for sy in range(SUB):
                for sx in range(SUB):
                    c = sample(px + (sx + 0.5) / SUB, py + (sy + 0.5) / SUB)
                    if c:
                        r += c[0]
                        g += c[1]
                        b += c[2]
                        covered += 1
            if covered:
                row += bytes((round(r / covered), round(g / covered), round(b / covered),
                              round(255 * covered / (SUB * SUB))))
            else:
                row += bytes((0, 0, 0, 0))
        rows.append(bytes(row))
    return rows


def png(rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xffffffff)
    raw = b"".join(b"\x00" + r for r in rows)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "..", "resources", "146.png")
    with open(out, "wb") as f:
        f.write(png(render()))


if __name__ == "__main__":
    main()
