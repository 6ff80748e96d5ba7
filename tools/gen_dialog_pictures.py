#!/usr/bin/env python3
"""Draws the dialogs' numbered pictures into resources/ (PNG, made by code, byte for byte
the same on every run): the preview floor 222, the turning cursors 227 and 229, the action
tree images 246, 248 and 250, the splash picture 112 and the About picture 114."""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")


def write_png(name, width, height, pixels, alpha):
    """pixels: rows of (r, g, b, a) tuples; alpha False writes 24-bit RGB."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for p in row:
            raw.extend(p[:4] if alpha else p[:3])
    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def clamp(v):
    return max(0, min(255, int(round(v))))


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def canvas(w, h, colour):
    return [[tuple(colour) for _ in range(w)] for _ in range(h)]


def blend(img, x, y, colour, coverage):
    """Paints colour (r, g, b, a) over pixel (x, y) with coverage 0..1."""
    if not (0 <= y < len(img) and 0 <= x < len(img[0])) or coverage <= 0:
        return
    a = colour[3] / 255.0 * min(1.0, coverage)
    d = img[y][x]
    out_a = a + d[3] / 255.0 * (1 - a)
    if out_a <= 0:
        return
    rgb = [(colour[i] * a + d[i] * d[3] / 255.0 * (1 - a)) / out_a for i in range(3)]
    img[y][x] = (clamp(rgb[0]), clamp(rgb[1]), clamp(rgb[2]), clamp(out_a * 255))


def fill_shape(img, inside, colour, box, samples=4):
    """inside(x, y) -> bool in pixel coordinates; anti-aliased by supersampling."""
    x0, y0, x1, y1 = box
    for y in range(max(0, y0), min(len(img), y1)):
        for x in range(max(0, x0), min(len(img[0]), x1)):
            hits = 0
            for sy in range(samples):
                for sx in range(samples):
                    if inside(x + (sx + 0.5) / samples, y + (sy + 0.5) / samples):
                        hits += 1
            blend(img, x, y, colour, hits / (samples * samples))


def capsule(ax, ay, bx, by, r):
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy or 1)))
        px, py = ax + dx * t, ay + dy * t
        return (x - px) ** 2 + (y - py) ** 2 <= r * r
    return inside


def rounded_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


# ---- 222: the preview floor, 128 x 128, 24-bit: tiles, with black (transparent) joints ----
def floor_222():
    img = canvas(128, 128, (0, 0, 0, 255))
    for y in range(128):
        for x in range(128):
            tx, ty = x % 32, y % 32
            if tx < 2 or ty < 2:
                continue   # a joint: red 0 makes it see-through in the preview
            shade = 196 + 28 * math.sin((x * 0.11) + (y * 0.07)) * math.cos(y * 0.05)
            if ((x // 32) + (y // 32)) % 2:
                shade -= 22
            edge = min(tx - 2, ty - 2, 31 - tx, 31 - ty)
            if edge < 3:
                shade += 14 - 5 * edge
            img[y][x] = (clamp(shade), clamp(shade + 2), clamp(shade + 8), 255)
    write_png("222.png", 128, 128, img, alpha=False)


# ---- 227 and 229: the turning cursors, 32 x 32 with alpha: an open and a closed hand -------
def hand(name, closed):
    img = canvas(32, 32, (0, 0, 0, 0))
    outline, fill = (20, 20, 20, 255), (250, 250, 250, 255)
    fingers = []
    if closed:
        for i, x in enumerate((10.5, 14.5, 18.5, 22.5)):
            fingers.append(capsule(x, 12.5, x, 15.5, 2.6))
    else:
        for x, top in ((10.5, 6.0), (14.5, 4.0), (18.5, 4.5), (22.5, 7.0)):
            fingers.append(capsule(x, top, x, 15.0, 2.2))
    thumb = capsule(7.0, 14.0 if closed else 12.0, 10.5, 20.0, 2.4)
    palm = rounded_rect(8.0, 13.0, 25.0, 27.0, 4.5)
    parts = fingers + [thumb, palm]
    grown = [lambda x, y, p=p: any(p(x + dx, y + dy) for dx, dy in ((1.2, 0), (-1.2, 0), (0, 1.2), (0, -1.2))) for p in parts]
    fill_shape(img, lambda x, y: any(g(x, y) for g in grown), outline, (0, 0, 32, 32))
    fill_shape(img, lambda x, y: any(p(x, y) for p in parts), fill, (0, 0, 32, 32))
    write_png(name, 32, 32, img, alpha=True)


# ---- 246, 248, 250: tree images, 16 x 16 with alpha ----------------------------------------
def tree_images():
    # 248: an action, a rounded button with a start triangle.
    img = canvas(16, 16, (0, 0, 0, 0))
    fill_shape(img, rounded_rect(1.5, 1.5, 14.5, 14.5, 3), (40, 110, 190, 255), (0, 0, 16, 16))
    def triangle(x, y):
        return x >= 6 and abs(y - 8) <= (11.5 - x) * 0.62 and x <= 11.5
    fill_shape(img, triangle, (255, 255, 255, 255), (0, 0, 16, 16))
    write_png("248.png", 16, 16, img, alpha=True)
    # 250: a separator, a groove across the middle.
    img = canvas(16, 16, (0, 0, 0, 0))
    fill_shape(img, rounded_rect(1.5, 6.5, 14.5, 8.5, 1), (120, 120, 120, 255), (0, 0, 16, 16))
    fill_shape(img, rounded_rect(1.5, 8.5, 14.5, 9.5, 0.5), (235, 235, 235, 255), (0, 0, 16, 16))
    write_png("250.png", 16, 16, img, alpha=True)
    # 246: a submenu, a folder with three lines in it.
    img = canvas(16, 16, (0, 0, 0, 0))
    fill_shape(img, rounded_rect(1.0, 2.5, 7.5, 6.5, 1.2), (200, 150, 40, 255), (0, 0, 16, 16))
    fill_shape(img, rounded_rect(1.0, 4.0, 15.0, 14.0, 1.5), (230, 180, 60, 255), (0, 0, 16, 16))
    for y in (7.0, 9.2, 11.4):
        fill_shape(img, rounded_rect(4.0, y, 12.0, y + 1.0, 0.4), (120, 80, 10, 255), (0, 0, 16, 16))
    write_png("246.png", 16, 16, img, alpha=True)


# ---- 112 and 114: the splash and About pictures, a little scene on a mirror floor ----------
def scene(width, height, objects, horizon, sky_top, sky_low):
    img = canvas(width, height, (0, 0, 0, 255))
    for y in range(height):
        for x in range(width):
            if y < horizon:
                c = mix(sky_top, sky_low, y / horizon)
            else:
                depth = (y - horizon + 1) / (height - horizon)
                c = mix(sky_low, (28, 40, 60), min(1.0, depth * 1.4))
                # floor lines running towards the horizon, and across it
                u = (x - width / 2) / (depth * width * 0.9 + 1e-6)
                v = 1.0 / depth
                line = min(abs(u * 6 - round(u * 6)), abs(v * 2.2 - round(v * 2.2)))
                if line < 0.03 + 0.02 * depth:
                    c = mix(c, (140, 170, 210), 0.35 * depth)
            img[y][x] = (clamp(c[0]), clamp(c[1]), clamp(c[2]), 255)
    for cx, cy, r, colour in objects:
        # the mirror image first, faint, then the object: a lit ball on the floor
        def ball(px, py, cx=cx, cy=cy, r=r):
            return (px - cx) ** 2 + (py - cy) ** 2 <= r * r
        def mirrored(px, py, cx=cx, cy=cy, r=r):
            return ball(px, 2 * (cy + r) - py)
        box = (int(cx - r - 1), int(cy - r - 1), int(cx + r + 2), int(cy + 3 * r + 3))
        fill_shape(img, mirrored, colour[:3] + (70,), box, samples=3)
        box = (int(cx - r - 1), int(cy - r - 1), int(cx + r + 2), int(cy + r + 2))
        for y in range(max(0, box[1]), min(height, box[3])):
            for x in range(max(0, box[0]), min(width, box[2])):
                hits = sum(ball(x + (sx + 0.5) / 3, y + (sy + 0.5) / 3) for sy in range(3) for sx in range(3))
                if not hits:
                    continue
                nx, ny = (x - cx) / r, (y - cy) / r
                nz = math.sqrt(max(0.0, 1 - nx * nx - ny * ny))
                light = max(0.0, -0.45 * nx - 0.55 * ny + 0.7 * nz)
                shine = light ** 24
                c = tuple(colour[i] * (0.25 + 0.75 * light) + 255 * shine * 0.8 for i in range(3))
                blend(img, x, y, (clamp(c[0]), clamp(c[1]), clamp(c[2]), 255), hits / 9)
    return img


def pictures():
    objects = [(110, 176, 30, (220, 80, 60)), (200, 170, 22, (80, 170, 90)), (280, 180, 34, (70, 120, 220)),
               (370, 172, 24, (230, 180, 50))]
    write_png("112.png", 478, 288, scene(478, 288, objects, 150, (12, 24, 44), (52, 86, 128)), alpha=False)
    write_png("114.png", 150, 150, scene(150, 150, [(75, 78, 30, (70, 120, 220))], 85, (235, 242, 250), (190, 208, 230)),
              alpha=False)


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    floor_222()
    hand("227.png", closed=False)
    hand("229.png", closed=True)
    tree_images()
    pictures()
