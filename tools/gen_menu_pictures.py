#!/usr/bin/env python3
"""Draws the menus' item pictures into resources/<number>.png and lists them in
resources/menus.qrc.

Every picture is small pixel art drawn here by code on the key colour, pure green
(0, 255, 0), which the menus replace by the colour of the icon column. Nothing is random
and the PNG writer is fixed (8-bit RGB, no filter, zlib level 9), so running it again
writes the same bytes. Run: python3 tools/gen_menu_pictures.py [resources folder]
"""

import os
import struct
import sys
import zlib

KEY = (0, 255, 0)
INK = (40, 40, 40)
GREY = (128, 128, 128)
LIGHT = (200, 200, 200)
WHITE = (255, 255, 255)
PAPER = (250, 250, 240)
BLUE = (40, 100, 200)
DARK_BLUE = (20, 50, 120)
RED = (200, 30, 30)
GOLD = (220, 170, 40)
BROWN = (150, 100, 50)
GREEN = (30, 140, 40)


class Picture:
    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.rows = [[KEY] * width for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.rows[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour):
        """Fills the rectangle with corners (x0, y0) and (x1, y1), both included."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, colour)

    def frame(self, x0, y0, x1, y1, colour):
        self.line(x0, y0, x1, y0, colour)
        self.line(x0, y1, x1, y1, colour)
        self.line(x0, y0, x0, y1, colour)
        self.line(x1, y0, x1, y1, colour)

    def line(self, x0, y0, x1, y1, colour):
        """Bresenham's line, both ends included."""
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx = 1 if x0 < x1 else -1
        sy = 1 if y0 < y1 else -1
        err = dx + dy
        while True:
            self.put(x0, y0, colour)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def disc(self, cx, cy, r, colour):
        for y in range(self.height):
            for x in range(self.width):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.put(x, y, colour)

    def ring(self, cx, cy, r, colour):
        for y in range(self.height):
            for x in range(self.width):
                d = (x - cx) ** 2 + (y - cy) ** 2
                if (r - 0.5) ** 2 <= d <= (r + 0.5) ** 2:
                    self.put(x, y, colour)

    def png(self):
        raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in self.rows)

        def chunk(tag, data):
            body = tag + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def sheet(p, x0, y0, x1, y1):
    """A sheet of paper with a folded top-right corner and text lines."""
    p.rect(x0, y0, x1, y1, PAPER)
    p.frame(x0, y0, x1, y1, INK)
    p.line(x1 - 2, y0, x1, y0 + 2, INK)
    p.put(x1, y0, KEY)
    p.put(x1 - 1, y0, KEY)
    p.put(x1, y0 + 1, KEY)
    for y in range(y0 + 3, y1 - 1, 2):
        p.line(x0 + 2, y, x1 - 2, y, GREY)


def paste():
    p = Picture(15, 15)
    p.rect(1, 2, 10, 14, BROWN)
    p.frame(1, 2, 10, 14, INK)
    p.rect(4, 1, 7, 3, LIGHT)
    p.frame(4, 1, 7, 3, INK)
    sheet(p, 6, 6, 14, 14)
    return p


def cut():
    p = Picture(15, 15)
    p.line(4, 1, 9, 9, GREY)
    p.line(10, 1, 5, 9, GREY)
    p.line(5, 1, 9, 8, LIGHT)
    p.ring(4, 11, 2.5, INK)
    p.ring(10, 11, 2.5, INK)
    return p


def copy():
    p = Picture(15, 13)
    sheet(p, 0, 0, 8, 9)
    sheet(p, 5, 3, 13, 12)
    return p


def delete():
    p = Picture(15, 15)
    for d in (-1, 0, 1):
        p.line(2 + d, 2, 12 + d, 12, RED)
        p.line(12 + d, 2, 2 + d, 12, RED)
    return p


def properties():
    p = Picture(15, 15)
    p.rect(1, 1, 13, 13, WHITE)
    p.frame(1, 1, 13, 13, INK)
    p.rect(2, 2, 12, 3, BLUE)
    for y in (6, 9, 12):
        p.rect(3, y - 1, 4, y, GREY)
        p.line(6, y, 11, y, INK)
    return p


def about():
    p = Picture(15, 15)
    p.disc(7, 7, 6.6, BLUE)
    p.rect(6, 3, 8, 4, WHITE)
    p.rect(6, 6, 8, 11, WHITE)
    p.line(5, 11, 9, 11, WHITE)
    return p


def finish_editing():
    p = Picture(15, 15)
    # a pencil lying from the lower left to the upper right
    for d in (-1, 0, 1):
        p.line(4 + d, 11, 12 + d, 3, GOLD)
    p.line(3, 10, 11, 2, INK)
    p.line(5, 12, 13, 4, INK)
    p.line(12, 2, 14, 4, RED)
    p.line(13, 2, 14, 3, RED)
    p.rect(1, 12, 2, 13, INK)
    p.line(2, 11, 3, 12, GREY)
    return p


def align_with_object():
    p = Picture(15, 15)
    p.rect(1, 1, 5, 5, BLUE)
    p.frame(1, 1, 5, 5, DARK_BLUE)
    p.rect(9, 9, 13, 13, BLUE)
    p.frame(9, 9, 13, 13, DARK_BLUE)
    p.line(3, 7, 3, 13, INK)
    p.line(3, 13, 7, 13, INK)
    p.line(6, 12, 7, 13, INK)
    p.line(6, 14, 7, 13, INK)
    return p


def align_with_grid():
    p = Picture(15, 15)
    for v in (1, 5, 9, 13):
        p.line(v, 1, v, 13, GREY)
        p.line(1, v, 13, v, GREY)
    p.rect(4, 4, 6, 6, RED)
    return p


def turn_arrow(mirror):
    p = Picture(15, 15)
    pts = []
    for y in range(15):
        for x in range(15):
            d = (x - 7) ** 2 + (y - 9) ** 2
            if 16 <= d <= 30 and y <= 9:
                pts.append((x, y))
    for x in range(8, 13):
        pts.append((x, 9))
        pts.append((x, 10))
    head = [(1, 9), (2, 9), (3, 9), (4, 9), (5, 9), (2, 10), (3, 10), (4, 10), (3, 11),
            (1, 8), (5, 8)]
    for x, y in pts + head:
        p.put(14 - x if mirror else x, y - 1, BLUE)
    return p


def check_mark():
    p = Picture(13, 13)
    for d in (0, 1):
        p.line(2, 6 + d, 5, 9 + d, INK)
        p.line(5, 9 + d, 10, 3 + d, INK)
    return p


def open_page():
    p = Picture(15, 15)
    sheet(p, 1, 1, 10, 13)
    p.line(7, 8, 13, 8, GREEN)
    p.line(7, 9, 13, 9, GREEN)
    p.line(11, 6, 14, 8, GREEN)
    p.line(11, 11, 14, 9, GREEN)
    p.line(11, 7, 13, 8, GREEN)
    p.line(11, 10, 13, 9, GREEN)
    return p


def options():
    p = Picture(15, 15)
    for x, y in ((6, 0), (6, 12), (0, 6), (12, 6), (2, 2), (10, 2), (2, 10), (10, 10)):
        p.rect(x, y, x + 2, y + 2, GREY)
    p.disc(7, 7, 4.6, GREY)
    p.ring(7, 7, 4.5, INK)
    p.disc(7, 7, 1.6, KEY)
    return p


def submenu_folder():
    p = Picture(16, 16)
    p.rect(1, 3, 6, 4, GOLD)
    p.rect(1, 5, 14, 13, GOLD)
    p.frame(1, 5, 14, 13, BROWN)
    p.line(1, 3, 6, 3, BROWN)
    p.line(1, 3, 1, 5, BROWN)
    p.line(6, 3, 7, 5, BROWN)
    p.line(2, 6, 13, 6, (245, 210, 110))
    return p


def swatch(colour):
    """A page colour as a 13 x 13 swatch, lifted so that dark page colours stay readable."""
    p = Picture(13, 13)
    top = max(colour)
    scale = 150.0 / top if top > 0 else 0.0
    fill = tuple(int(round(c * scale)) for c in colour)
    p.rect(0, 0, 12, 12, fill)
    p.frame(0, 0, 12, 12, (64, 64, 64) if top > 0 else GREY)
    return p


# The page colours of the "Page Color" submenu, red, green, blue from 0 to 1.
PAGE_COLOURS = [(0.07, 0.13, 0.19), (0.14, 0.14, 0.14), (0.05, 0.19, 0.18),
                (0.11, 0.09, 0.19), (0.25, 0.13, 0.0), (0.0, 0.0, 0.0)]

PICTURES = {
    230: align_with_object, 231: copy, 232: cut, 233: delete, 234: align_with_grid,
    235: paste, 236: properties, 237: lambda: turn_arrow(True), 238: finish_editing,
    239: lambda: turn_arrow(False), 242: check_mark, 244: open_page, 257: about,
    259: options, 262: submenu_folder,
}


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "resources")
    os.makedirs(out, exist_ok=True)
    pictures = {118 + i: (lambda c=c: swatch(c)) for i, c in enumerate(PAGE_COLOURS)}
    pictures.update(PICTURES)
    for number in sorted(pictures):
        with open(os.path.join(out, "%d.png" % number), "wb") as f:
            f.write(pictures[number]().png())
    with open(os.path.join(out, "menus.qrc"), "w") as f:
        f.write("<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/menus\">\n")
        for number in sorted(pictures):
            f.write("  <file>%d.png</file>\n" % number)
        f.write("</qresource>\n</RCC>\n")


if __name__ == "__main__":
    main()
