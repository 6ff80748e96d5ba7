#!/usr/bin/env python3
"""Contact sheets of the model library, drawn the way the launcher draws a model.

A small software rasteriser: it reads OBJ/MTL like the launcher's loader (first three references
of a face, "usemtl" materials, default greys without a material), lights every vertex with the
scene's single point light as fixed-function OpenGL does, culls back faces, tests depth with a
16-bit buffer under the scene projection (near 5, far 200; so decals too close to a surface show
their fighting), and draws the mirror image under the translucent floor.
Writes PNG sheets, several views per model in a row; use them to look for holes, dark faces,
sizes and whether a model reads from above.
Run: python3 tools/preview_models.py [--out DIR] [--cell N] [--ss N] [model names ...]
"""

import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
MODELS = os.path.join(HERE, "..", "data", "models")

NEAR, FAR = 5.0, 200.0
FLOOR_COLOUR = (0.07, 0.13, 0.19)
ZOOM_Z = -70.0  # scene_floor z at zoom level 0: the farthest view, where 16-bit depth is coarsest
FLOOR_EYE_Z = ZOOM_Z - 100.0
OBJECT_EYE_Z = ZOOM_Z + 10.0 - 100.0
LIGHT = (-100.0, 100.0, 100.0 + ZOOM_Z)
GLOBAL_AMBIENT = 0.2


def read_model(path):
    """Vertices, normals, faces (v[3], n[3], material) and materials as the launcher reads them."""
    verts, norms, faces, mats = [], [], [], []
    mtl = None
    with open(path) as f:
        lines = f.read().split("\n")
    for ln in lines:
        if "mtllib " in ln:
            mtl = os.path.join(os.path.dirname(path), ln[7:].strip("\r\n"))
            break
    if mtl:
        mats = read_mtl(mtl)
    names = [m["name"] for m in mats]
    cur = -1
    for ln in lines:
        if "usemtl " in ln:
            nm = ln[7:].strip("\r\n")
            cur = names.index(nm) if nm in names else -1
            continue
        if ln.startswith("v "):
            verts.append(tuple(float(t) for t in ln.split()[1:4]))
        elif ln.startswith("vn "):
            norms.append(tuple(float(t) for t in ln.split()[1:4]))
        elif ln.startswith("f "):
            refs = ln.split()[1:4]
            if len(refs) != 3:
                continue
            vi, ni = [], []
            for r in refs:
                parts = r.split("/")
                vi.append(int(parts[0]) - 1)
                ni.append(int(parts[2]) - 1)
            faces.append((vi, ni, cur))
    return verts, norms, faces, mats


def read_mtl(path):
    out = []
    with open(path) as f:
        lines = f.read().split("\n")
    i = 0
    while i < len(lines):
        if "newmtl " in lines[i]:
            m = {"name": lines[i][7:].strip("\r\n"), "ka": (0, 0, 0), "kd": (0, 0, 0), "ks": (0, 0, 0), "sh": 0.0}
            i += 1
            while i < len(lines) and len(lines[i]) > 1:
                ln = lines[i]
                for key, fld in (("Ka ", "ka"), ("Kd ", "kd"), ("Ks ", "ks")):
                    if key in ln:
                        m[fld] = tuple(min(1.0, float(t)) for t in ln[3:].split()[:3])
                        break
                else:
                    if "Ns " in ln:
                        m["sh"] = max(0.0, min(128.0, 128.0 - float(ln[3:].split()[0]) / 7.8125))
                i += 1
            out.append(m)
        i += 1
    return out


DEFAULT_FIRST = {"ka": (0, 0, 0), "kd": (0.35, 0.35, 0.35), "ks": (0, 0, 0), "sh": 96.08}
DEFAULT_LATER = {"ka": (0, 0, 0), "kd": (0.55, 0.55, 0.55), "ks": (0, 0, 0), "sh": 96.08}


def rot_x(deg):
    a = math.radians(deg)
    c, s = math.cos(a), math.sin(a)
    return ((1, 0, 0), (0, c, -s), (0, s, c))


def rot_y(deg):
    a = math.radians(deg)
    c, s = math.cos(a), math.sin(a)
    return ((c, 0, s), (0, 1, 0), (-s, 0, c))


def mmul(a, b):
    return tuple(tuple(sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)) for i in range(3))


def apply(m, p):
    return (m[0][0] * p[0] + m[0][1] * p[1] + m[0][2] * p[2],
            m[1][0] * p[0] + m[1][1] * p[1] + m[1][2] * p[2],
            m[2][0] * p[0] + m[2][1] * p[1] + m[2][2] * p[2])


def normalise(v):
    n = math.sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) or 1.0
    return (v[0] / n, v[1] / n, v[2] / n)


def light_vertex(p, n, m):
    """Fixed-function lighting of one vertex in eye space with the scene's GL_LIGHT1."""
    lv = normalise((LIGHT[0] - p[0], LIGHT[1] - p[1], LIGHT[2] - p[2]))
    nl = n[0] * lv[0] + n[1] * lv[1] + n[2] * lv[2]
    col = []
    specular = 0.0
    if nl > 0:
        h = normalise((lv[0], lv[1], lv[2] + 1.0))
        nh = max(0.0, n[0] * h[0] + n[1] * h[1] + n[2] * h[2])
        specular = nh ** m["sh"] if m["sh"] > 0 else 1.0
    for i in range(3):
        c = m["ka"][i] * (GLOBAL_AMBIENT + 1.0) + m["kd"][i] * max(0.0, nl) + m["ks"][i] * specular
        col.append(min(1.0, c))
    return col


def depth16(ze):
    zn = (FAR + NEAR) / (FAR - NEAR) + 2.0 * FAR * NEAR / ((FAR - NEAR) * ze)
    return int(((zn + 1.0) * 0.5) * 65535.0 + 0.5)


class Canvas:
    def __init__(self, w, h, bg):
        self.w, self.h = w, h
        self.rgb = [list(bg) for _ in range(w * h)]
        self.z = [70000] * (w * h)


def draw_model(cv, model, pos, rot, focal, centre, mirror=False):
    """Draws the model at eye position pos, rotated by rot (3x3), into the canvas."""
    verts, norms, faces, mats = model
    sz = -1.0 if mirror else 1.0
    ev = []
    for v in verts:
        r = apply(rot, v)
        ev.append((pos[0] + r[0], pos[1] + r[1], pos[2] + sz * r[2]))
    en = []
    for n in norms:
        r = apply(rot, n)
        en.append(normalise((r[0], r[1], sz * r[2])))
    cur = None
    first = True
    for vi, ni, mi in faces:
        if any(i < 0 or i >= len(ev) for i in vi) or any(i < 0 or i >= len(en) for i in ni):
            continue
        if mi >= 0:
            m = mats[mi]
        else:
            m = DEFAULT_FIRST if first else DEFAULT_LATER
        first = False
        pts = [ev[i] for i in vi]
        scr = []
        for p in pts:
            if p[2] > -NEAR:
                break
            scr.append((centre[0] + focal * p[0] / -p[2], centre[1] - focal * p[1] / -p[2], p[2]))
        if len(scr) < 3:
            continue
        area = (scr[1][0] - scr[0][0]) * (scr[2][1] - scr[0][1]) - (scr[1][1] - scr[0][1]) * (scr[2][0] - scr[0][0])
        # Screen y grows downwards, so a counter-clockwise (front) face has negative area here.
        front = area < 0
        if mirror:
            front = not front
        if not front or abs(area) < 1e-9:
            continue
        cols = [light_vertex(pts[k], en[ni[k]], m) for k in range(3)]
        raster(cv, scr, cols)


def raster(cv, scr, cols):
    (x0, y0, z0), (x1, y1, z1), (x2, y2, z2) = scr
    minx = max(0, int(math.floor(min(x0, x1, x2))))
    maxx = min(cv.w - 1, int(math.ceil(max(x0, x1, x2))))
    miny = max(0, int(math.floor(min(y0, y1, y2))))
    maxy = min(cv.h - 1, int(math.ceil(max(y0, y1, y2))))
    area = (x1 - x0) * (y2 - y0) - (y1 - y0) * (x2 - x0)
    if abs(area) < 1e-12:
        return
    # NDC depth is affine in screen space: interpolate it, then quantise like a 16-bit buffer.
    d = [depth16(z0), depth16(z1), depth16(z2)]
    dn = [(FAR + NEAR) / (FAR - NEAR) + 2.0 * FAR * NEAR / ((FAR - NEAR) * z) for z in (z0, z1, z2)]
    inv = 1.0 / area
    zbuf, rgb, w = cv.z, cv.rgb, cv.w
    for py in range(miny, maxy + 1):
        fy = py + 0.5
        for px in range(minx, maxx + 1):
            fx = px + 0.5
            w0 = ((x1 - fx) * (y2 - fy) - (y1 - fy) * (x2 - fx)) * inv
            w1 = ((x2 - fx) * (y0 - fy) - (y2 - fy) * (x0 - fx)) * inv
            w2 = 1.0 - w0 - w1
            if w0 < 0 or w1 < 0 or w2 < 0:
                continue
            zn = w0 * dn[0] + w1 * dn[1] + w2 * dn[2]
            dq = int(((zn + 1.0) * 0.5) * 65535.0 + 0.5)
            i = py * w + px
            if dq <= zbuf[i]:
                zbuf[i] = dq
                rgb[i] = [w0 * cols[0][k] + w1 * cols[1][k] + w2 * cols[2][k] for k in range(3)]


def floor_pass(cv, focal, centre):
    """Blends the lit floor (alpha 0.8) over everything drawn so far (the reflections)."""
    for py in range(cv.h):
        for px in range(cv.w):
            x = (px + 0.5 - centre[0]) / focal * -FLOOR_EYE_Z
            y = -(py + 0.5 - centre[1]) / focal * -FLOOR_EYE_Z
            lv = normalise((LIGHT[0] - x, LIGHT[1] - y, LIGHT[2] - FLOOR_EYE_Z))
            nl = max(0.0, lv[2])
            i = py * cv.w + px
            base = cv.rgb[i]
            out = []
            for k in range(3):
                c = min(1.0, FLOOR_COLOUR[k] * (GLOBAL_AMBIENT + 1.0) + FLOOR_COLOUR[k] * nl)
                out.append(0.8 * c + 0.2 * base[k])
            cv.rgb[i] = out
            cv.z[i] = depth16(FLOOR_EYE_Z)


VIEWS = [
    # (label, node offset x, y, rotation_x, rotation_y, with floor and reflection)
    ("scene, centre", 0.0, 0.0, 0.0, 0.0, True),
    ("scene, upper left", -30.0, 18.0, 0.0, 0.0, True),
    ("scene, lower right", 30.0, -18.0, 0.0, 0.0, True),
    ("tilted to show the front", 0.0, 0.0, -55.0, 0.0, False),
    ("turned to show the left side", 0.0, 0.0, -20.0, 70.0, False),
    ("underside", 0.0, 0.0, 150.0, 20.0, False),
]


def render_view(model, view, cell, ss):
    label, ox, oy, rx, ry, scene = view
    size = cell * ss
    # Magnified crop of the scene camera: 8 floor units across the cell at the object's depth.
    focal = size / 8.0 * -OBJECT_EYE_Z
    pos = (ox, oy, OBJECT_EYE_Z)
    centre = (size * 0.5 - focal * ox / -OBJECT_EYE_Z, size * 0.5 + focal * oy / -OBJECT_EYE_Z)
    rot = mmul(rot_x(rx), rot_y(ry))
    cv = Canvas(size, size, (0.0, 0.0, 0.0) if scene else (0.16, 0.17, 0.19))
    if scene:
        mpos = (ox, oy, FLOOR_EYE_Z - 10.0)
        draw_model(cv, model, mpos, rot, focal, centre, mirror=True)
        floor_pass(cv, focal, centre)
    draw_model(cv, model, pos, rot, focal, centre)
    if ss > 1:
        out = Canvas(cell, cell, (0, 0, 0))
        for y in range(cell):
            for x in range(cell):
                acc = [0.0, 0.0, 0.0]
                for sy in range(ss):
                    row = (y * ss + sy) * size + x * ss
                    for sx in range(ss):
                        p = cv.rgb[row + sx]
                        acc[0] += p[0]
                        acc[1] += p[1]
                        acc[2] += p[2]
                out.rgb[y * cell + x] = [c / (ss * ss) for c in acc]
        cv = out
    return cv


def write_png(path, w, h, rgb):
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        for x in range(w):
            p = rgb[y * w + x]
            raw += bytes(max(0, min(255, int(c * 255.0 + 0.5))) for c in p)

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        f.write(chunk(b"IEND", b""))


def main(argv):
    out_dir = "/tmp/pelmora_previews"
    cell, ss, per_sheet = 150, 1, 8
    names = []
    views = list(range(len(VIEWS)))
    i = 0
    while i < len(argv):
        a = argv[i]
        if a == "--out":
            out_dir = argv[i + 1]
            i += 1
        elif a == "--cell":
            cell = int(argv[i + 1])
            i += 1
        elif a == "--ss":
            ss = int(argv[i + 1])
            i += 1
        elif a == "--views":
            views = [int(t) for t in argv[i + 1].split(",")]
            i += 1
        elif a == "--per-sheet":
            per_sheet = int(argv[i + 1])
            i += 1
        else:
            names.append(a)
        i += 1
    os.makedirs(out_dir, exist_ok=True)
    files = sorted(f for f in os.listdir(MODELS) if f.endswith(".obj"))
    if names:
        files = [f for f in files if f[:-4] in names]
    sheets = [files[k:k + per_sheet] for k in range(0, len(files), per_sheet)]
    for si, sheet in enumerate(sheets):
        w = cell * len(views)
        h = cell * len(sheet)
        rgb = [[0.3, 0.3, 0.3] for _ in range(w * h)]
        for row, fname in enumerate(sheet):
            model = read_model(os.path.join(MODELS, fname))
            for col, vi in enumerate(views):
                cv = render_view(model, VIEWS[vi], cell, ss)
                for y in range(cell):
                    base = (row * cell + y) * w + col * cell
                    rgb[base:base + cell] = cv.rgb[y * cell:(y + 1) * cell]
                # one-pixel separators
                for y in range(cell):
                    rgb[(row * cell + y) * w + col * cell] = [0.3, 0.3, 0.3]
            for x in range(w):
                rgb[(row * cell) * w + x] = [0.3, 0.3, 0.3]
        path = os.path.join(out_dir, "sheet%02d.png" % si)
        write_png(path, w, h, rgb)
        print(path + ": " + ", ".join(f[:-4] for f in sheet))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
