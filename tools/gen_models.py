#!/usr/bin/env python3
"""Generates the shipped model library in data/models/ (OBJ with MTL materials).

The first half is a small mesh toolkit: shape builders with counter-clockwise winding, normals
from a crease angle, and a writer for the OBJ/MTL subset the launcher's loader reads (triangles
only, "f v//vn", materials separated by blank lines). The second half builds the models. Nothing
is random and the output format is fixed, so running it again rewrites the same bytes.
Run: python3 tools/gen_models.py [output folder]

Sections: vectors and 3x3 matrices; 2D polygons (outlines, inset, ear clipping); Part (triangles
with crease-angle normals, transforms); builders (prism, rbox, lathe, cylinder, sphere, sweep,
ring_prism, voxels, heightfield); Model and the OBJ/MTL writer; the model library by category
(computers, documents, internet, media, games, office, system, pages); main.
"""

import math
import os
import sys

# ---------------------------------------------------------------------------------------------
# Vectors (plain tuples)
# ---------------------------------------------------------------------------------------------


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def mul(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def length(a):
    return math.sqrt(dot(a, a))


def unit(a):
    n = length(a)
    if n < 1e-12:
        return (0.0, 0.0, 1.0)
    return (a[0] / n, a[1] / n, a[2] / n)


def lerp(a, b, t):
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t)


def tri_normal(a, b, c):
    return cross(sub(b, a), sub(c, a))


# 3x3 matrices as tuples of rows


def mat_rot(axis, deg):
    a = math.radians(deg)
    c, s = math.cos(a), math.sin(a)
    if axis == "x":
        return ((1, 0, 0), (0, c, -s), (0, s, c))
    if axis == "y":
        return ((c, 0, s), (0, 1, 0), (-s, 0, c))
    return ((c, -s, 0), (s, c, 0), (0, 0, 1))


def mat_apply(m, p):
    return (
        m[0][0] * p[0] + m[0][1] * p[1] + m[0][2] * p[2],
        m[1][0] * p[0] + m[1][1] * p[1] + m[1][2] * p[2],
        m[2][0] * p[0] + m[2][1] * p[1] + m[2][2] * p[2],
    )


# ---------------------------------------------------------------------------------------------
# 2D polygons (lists of (x, y), counter-clockwise)
# ---------------------------------------------------------------------------------------------


def poly_area(poly):
    s = 0.0
    for i in range(len(poly)):
        x0, y0 = poly[i]
        x1, y1 = poly[(i + 1) % len(poly)]
        s += x0 * y1 - x1 * y0
    return s * 0.5


def ccw(poly):
    poly = [(float(x), float(y)) for x, y in poly]
    return poly if poly_area(poly) > 0 else poly[::-1]


def rect(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]


def circle(cx, cy, r, n, start=90.0, ry=None):
    ry = r if ry is None else ry
    out = []
    for i in range(n):
        a = math.radians(start + 360.0 * i / n)
        out.append((cx + r * math.cos(a), cy + ry * math.sin(a)))
    return out


def arc_pts(cx, cy, r, a0, a1, n, ry=None):
    """n+1 points from angle a0 to a1 (degrees), both ends included."""
    ry = r if ry is None else ry
    out = []
    for i in range(n + 1):
        a = math.radians(a0 + (a1 - a0) * i / n)
        out.append((cx + r * math.cos(a), cy + ry * math.sin(a)))
    return out


def rrect(cx, cy, w, h, r, seg=4):
    """Rounded rectangle of width w and height h centred on (cx, cy)."""
    r = min(r, w * 0.5 - 1e-4, h * 0.5 - 1e-4)
    hx, hy = w * 0.5 - r, h * 0.5 - r
    out = []
    for (qx, qy, a0) in ((hx, -hy, -90), (hx, hy, 0), (-hx, hy, 90), (-hx, -hy, 180)):
        out += arc_pts(cx + qx, cy + qy, r, a0, a0 + 90, seg)
    return dedupe_poly(out)


def dedupe_poly(poly, eps=1e-6):
    out = []
    for p in poly:
        if not out or abs(p[0] - out[-1][0]) > eps or abs(p[1] - out[-1][1]) > eps:
            out.append(p)
    while len(out) > 1 and abs(out[0][0] - out[-1][0]) <= eps and abs(out[0][1] - out[-1][1]) <= eps:
        out.pop()
    return out


def poly_xform(poly, dx=0.0, dy=0.0, rot=0.0, sx=1.0, sy=1.0):
    a = math.radians(rot)
    c, s = math.cos(a), math.sin(a)
    out = []
    for x, y in poly:
        x, y = x * sx, y * sy
        out.append((x * c - y * s + dx, x * s + y * c + dy))
    return ccw(out)


def inset(poly, d, limit=4.0):
    """Offsets a CCW polygon inwards by d using mitred corners."""
    n = len(poly)
    out = []
    for i in range(n):
        p0, p1, p2 = poly[i - 1], poly[i], poly[(i + 1) % n]
        n0 = _edge_normal(p0, p1)
        n1 = _edge_normal(p1, p2)
        k = 1.0 + n0[0] * n1[0] + n0[1] * n1[1]
        if k < 1e-3:
            k = 1e-3
        mx, my = (n0[0] + n1[0]) / k, (n0[1] + n1[1]) / k
        ml = math.hypot(mx, my)
        if ml > limit:
            mx, my = mx * limit / ml, my * limit / ml
        out.append((p1[0] - d * mx, p1[1] - d * my))
    return out


def _edge_normal(a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    ln = math.hypot(dx, dy) or 1.0
    return (dy / ln, -dx / ln)


def triangulate(poly):
    """Ear clipping of a simple CCW polygon; returns index triples."""
    idx = list(range(len(poly)))
    out = []
    guard = 0
    while len(idx) > 3 and guard < 10000:
        guard += 1
        found = False
        m = len(idx)
        for k in range(m):
            i0, i1, i2 = idx[k - 1], idx[k], idx[(k + 1) % m]
            a, b, c = poly[i0], poly[i1], poly[i2]
            cr = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])
            if cr <= 1e-12:
                continue
            inside = False
            for j in idx:
                if j in (i0, i1, i2):
                    continue
                if _in_tri(poly[j], a, b, c):
                    inside = True
                    break
            if inside:
                continue
            out.append((i0, i1, i2))
            del idx[k]
            found = True
            break
        if not found:
            # Degenerate remainder (collinear points): drop the flattest corner.
            best, bestv = 0, None
            for k in range(m):
                a, b, c = poly[idx[k - 1]], poly[idx[k]], poly[idx[(k + 1) % m]]
                cr = abs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]))
                if bestv is None or cr < bestv:
                    best, bestv = k, cr
            del idx[best]
    if len(idx) == 3:
        out.append((idx[0], idx[1], idx[2]))
    return out


def _in_tri(p, a, b, c):
    def side(p1, p2, p3):
        return (p1[0] - p3[0]) * (p2[1] - p3[1]) - (p2[0] - p3[0]) * (p1[1] - p3[1])

    d1, d2, d3 = side(p, a, b), side(p, b, c), side(p, c, a)
    return d1 >= -1e-12 and d2 >= -1e-12 and d3 >= -1e-12


# ---------------------------------------------------------------------------------------------
# Parts: triangles (material, a, b, c) that share one crease angle for their normals
# ---------------------------------------------------------------------------------------------


class Part:
    def __init__(self, crease=35.0, closed=True):
        self.tris = []
        self.crease = crease
        self.closed = closed

    def tri(self, mat, a, b, c):
        n = tri_normal(a, b, c)
        if length(n) < 1e-9:
            return
        self.tris.append((mat, a, b, c))

    def quad(self, mat, a, b, c, d):
        self.tri(mat, a, b, c)
        self.tri(mat, a, c, d)

    def tri_facing(self, mat, a, b, c, direction):
        if dot(tri_normal(a, b, c), direction) < 0:
            a, c = c, a
        self.tri(mat, a, b, c)

    def quad_facing(self, mat, a, b, c, d, direction):
        self.tri_facing(mat, a, b, c, direction)
        self.tri_facing(mat, a, c, d, direction)

    def extend(self, other):
        self.tris += other.tris
        self.closed = self.closed and other.closed
        return self

    # transforms (in place, chainable)
    def map(self, fn, flips=False):
        out = []
        for m, a, b, c in self.tris:
            a, b, c = fn(a), fn(b), fn(c)
            if flips:
                a, c = c, a
            out.append((m, a, b, c))
        self.tris = out
        return self

    def rotate(self, axis, deg, about=(0.0, 0.0, 0.0)):
        m = mat_rot(axis, deg)
        return self.map(lambda p: add(mat_apply(m, sub(p, about)), about))

    def move(self, dx=0.0, dy=0.0, dz=0.0):
        return self.map(lambda p: (p[0] + dx, p[1] + dy, p[2] + dz))

    def scale(self, sx, sy=None, sz=None):
        sy = sx if sy is None else sy
        sz = sx if sz is None else sz
        return self.map(lambda p: (p[0] * sx, p[1] * sy, p[2] * sz), flips=(sx * sy * sz < 0))

    def recolour(self, mat):
        self.tris = [(mat, a, b, c) for _, a, b, c in self.tris]
        return self

    def bounds(self):
        pts = [p for t in self.tris for p in t[1:]]
        return (
            (min(p[0] for p in pts), min(p[1] for p in pts), min(p[2] for p in pts)),
            (max(p[0] for p in pts), max(p[1] for p in pts), max(p[2] for p in pts)),
        )

    def signed_volume(self):
        v = 0.0
        for _, a, b, c in self.tris:
            v += dot(a, cross(b, c))
        return v / 6.0

    def normals(self):
        """Per-corner normals: face normals averaged over neighbours within the crease angle."""
        limit = math.cos(math.radians(self.crease))
        fn = [unit(tri_normal(a, b, c)) for _, a, b, c in self.tris]
        at = {}
        for fi, (_, a, b, c) in enumerate(self.tris):
            for ci, p in enumerate((a, b, c)):
                at.setdefault(_key(p), []).append((fi, ci))
        weights = [_corner_angles(a, b, c) for _, a, b, c in self.tris]
        out = []
        for fi, (_, a, b, c) in enumerate(self.tris):
            corners = []
            for p in (a, b, c):
                acc = (0.0, 0.0, 0.0)
                for gj, cj in at[_key(p)]:
                    if dot(fn[fi], fn[gj]) >= limit - 1e-9:
                        acc = add(acc, mul(fn[gj], weights[gj][cj]))
                corners.append(unit(acc) if length(acc) > 1e-9 else fn[fi])
            out.append(corners)
        return out


def _key(p):
    return (round(p[0], 5), round(p[1], 5), round(p[2], 5))


def _corner_angles(a, b, c):
    def ang(p, q, r):
        u, v = unit(sub(q, p)), unit(sub(r, p))
        return math.acos(max(-1.0, min(1.0, dot(u, v))))

    return (ang(a, b, c), ang(b, c, a), ang(c, a, b))


# ---------------------------------------------------------------------------------------------
# Builders
# ---------------------------------------------------------------------------------------------


def _bevel_rings(poly, z_edge, r, steps, sign):
    """Rings of a rounded (steps > 1) or chamfered (steps = 1) edge; sign +1 top, -1 bottom."""
    rings = []
    for k in range(steps + 1):
        phi = (math.pi * 0.5) * k / steps
        d = r * (1.0 - math.cos(phi))
        z = z_edge + sign * r * math.sin(phi)
        rings.append((inset(poly, d) if d > 1e-9 else list(poly), z))
    return rings


def prism(mat, poly, z0, z1, top_mat=None, bottom_mat=None, bevel=0.0, steps=1,
          bottom_bevel=0.0, bottom_steps=1, bevel_mat=None, top=True, bottom=True, crease=35.0):
    """Extrudes a CCW polygon from z0 to z1 with optional rounded or chamfered edges."""
    poly = ccw(poly)
    top_mat = top_mat or mat
    bottom_mat = bottom_mat or mat
    bevel_mat = bevel_mat or mat
    part = Part(crease)
    rings = []
    if bottom_bevel > 0:
        rings += _bevel_rings(poly, z0 + bottom_bevel, bottom_bevel, bottom_steps, -1)[::-1]
        lower_body = z0 + bottom_bevel
    else:
        rings.append((list(poly), z0))
        lower_body = None
    if bevel > 0:
        upper = _bevel_rings(poly, z1 - bevel, bevel, steps, +1)
        if lower_body is not None and abs(lower_body - (z1 - bevel)) < 1e-9:
            upper = upper[1:]
        rings += upper
    else:
        rings.append((list(poly), z1))
    n = len(poly)
    body_top = z1 - bevel
    for r in range(len(rings) - 1):
        (pa, za), (pb, zb) = rings[r], rings[r + 1]
        in_bevel = zb > body_top + 1e-9 or za < (lower_body if lower_body is not None else z0) - 1e-9
        m = bevel_mat if in_bevel else mat
        for i in range(n):
            j = (i + 1) % n
            a = (pa[i][0], pa[i][1], za)
            b = (pa[j][0], pa[j][1], za)
            c = (pb[j][0], pb[j][1], zb)
            d = (pb[i][0], pb[i][1], zb)
            part.quad(m, a, b, c, d)
    if top:
        tp, tz = rings[-1]
        for i0, i1, i2 in triangulate(tp):
            part.tri(top_mat, (tp[i0][0], tp[i0][1], tz), (tp[i1][0], tp[i1][1], tz), (tp[i2][0], tp[i2][1], tz))
    if bottom:
        bp, bz = rings[0]
        for i0, i1, i2 in triangulate(bp):
            part.tri(bottom_mat, (bp[i2][0], bp[i2][1], bz), (bp[i1][0], bp[i1][1], bz), (bp[i0][0], bp[i0][1], bz))
    part.closed = top and bottom
    return part


def box(mat, x0, y0, z0, x1, y1, z1, **kw):
    return prism(mat, rect(x0, y0, x1, y1), z0, z1, **kw)


def rbox(mat, cx, cy, w, h, z0, z1, r=0.2, bevel=0.1, steps=1, bottom_bevel=None, seg=3, **kw):
    """Box with rounded vertical corners and bevelled top (and bottom) edges."""
    bb = bevel if bottom_bevel is None else bottom_bevel
    return prism(mat, rrect(cx, cy, w, h, r, seg), z0, z1, bevel=bevel, steps=steps,
                 bottom_bevel=bb, bottom_steps=steps, **kw)


def lathe(mat, profile, seg, a0=0.0, a1=360.0, crease=40.0, mats=None):
    """Surface of revolution about the z axis; profile (r, z) listed bottom to top on the outside."""
    part = Part(crease)
    full = abs(a1 - a0) >= 360.0 - 1e-9
    angles = [math.radians(a0 + (a1 - a0) * k / seg) for k in range(seg + 1)]
    for j in range(len(profile) - 1):
        (r0, z0), (r1, z1) = profile[j], profile[j + 1]
        m = mats[j] if mats else mat
        for k in range(seg):
            ca, sa = math.cos(angles[k]), math.sin(angles[k])
            cb, sb = math.cos(angles[k + 1]), math.sin(angles[k + 1])
            a = (r0 * ca, r0 * sa, z0)
            b = (r0 * cb, r0 * sb, z0)
            c = (r1 * cb, r1 * sb, z1)
            d = (r1 * ca, r1 * sa, z1)
            part.quad(m, a, b, c, d)
    part.closed = full and profile[0][0] == 0 and profile[-1][0] == 0
    return part


def cylinder(mat, cx, cy, r, z0, z1, seg=16, cap_mat=None, bevel=0.0, bottom=True, top=True, crease=40.0):
    """Upright cylinder with optional chamfered rims; the top cap may have its own material."""
    cap_mat = cap_mat or mat
    if bevel > 0:
        prof = [(0.0, z0), (r - bevel, z0), (r, z0 + bevel), (r, z1 - bevel), (r - bevel, z1), (0.0, z1)]
        mats = [mat, mat, mat, mat, cap_mat]
    else:
        prof = [(0.0, z0), (r, z0), (r, z1), (0.0, z1)]
        mats = [mat, mat, cap_mat]
    if not bottom:
        prof, mats = prof[1:], mats[1:]
    if not top:
        prof, mats = prof[:-1], mats[:-1]
    p = lathe(mat, prof, seg, crease=crease, mats=mats)
    p.closed = top and bottom
    return p.move(cx, cy, 0.0)


def sphere(mat, c, r, seg=16, rings=10, rz=None, crease=60.0):
    rz = r if rz is None else rz
    prof = []
    for i in range(rings + 1):
        a = -math.pi * 0.5 + math.pi * i / rings
        prof.append((r * math.cos(a) if 0 < i < rings else 0.0, rz * math.sin(a)))
    return lathe(mat, prof, seg, crease=crease).move(*c)


def sweep(mat, path, radius, seg=10, closed=False, caps=True, up=(0.0, 0.0, 1.0), crease=50.0,
          radii=None, cap_mat=None):
    """Tube of the given radius along a polyline path of 3D points."""
    part = Part(crease)
    if closed and length(sub(path[0], path[-1])) < 1e-6:
        path = path[:-1]
    n = len(path)
    rings = []
    for i in range(n):
        if closed:
            t = unit(sub(path[(i + 1) % n], path[i - 1]))
        elif i == 0:
            t = unit(sub(path[1], path[0]))
        elif i == n - 1:
            t = unit(sub(path[-1], path[-2]))
        else:
            t = unit(add(unit(sub(path[i], path[i - 1])), unit(sub(path[i + 1], path[i]))))
        side = cross(t, up)
        if length(side) < 1e-6:
            side = cross(t, (1.0, 0.0, 0.0))
        side = unit(side)
        u = unit(cross(side, t))
        rr = radii[i] if radii else radius
        # Where a path in the plane normal to up bends, the ring is widened across the bend
        # (mitre), so the tube keeps its thickness through the corner.
        scale = 1.0
        if 0 < i < n - 1 or closed:
            d0 = unit(sub(path[i], path[i - 1]))
            scale = 1.0 / max(0.2, dot(d0, t))
        ring = []
        for k in range(seg):
            th = 2.0 * math.pi * k / seg
            off = add(mul(side, math.cos(th) * rr * scale), mul(u, math.sin(th) * rr))
            ring.append(add(path[i], off))
        rings.append(ring)
    segs = n if closed else n - 1
    for i in range(segs):
        ra, rb = rings[i], rings[(i + 1) % n]
        for k in range(seg):
            k1 = (k + 1) % seg
            part.quad(mat, ra[k], rb[k], rb[k1], ra[k1])
    if caps and not closed:
        cm = cap_mat or mat
        for ring, end, inward in ((rings[0], path[0], sub(path[0], path[1])), (rings[-1], path[-1], sub(path[-1], path[-2]))):
            for k in range(seg):
                part.tri_facing(cm, end, ring[k], ring[(k + 1) % seg], inward)
    part.closed = closed or caps
    # Normalise orientation: a closed tube must enclose positive volume.
    if part.signed_volume() < 0:
        part.tris = [(m, c, b, a) for m, a, b, c in part.tris]
    return part


def arc_path(cx, cy, r, a0, a1, n, z=0.0):
    return [(x, y, z) for x, y in arc_pts(cx, cy, r, a0, a1, n)]


def ring_prism(mat, outer, r_in, z0, z1, top_mat=None, inner_mat=None, bevel=0.0, crease=35.0):
    """Prism of a star-shaped outline (about the origin) with a round hole of radius r_in."""
    outer = ccw(outer)
    top_mat = top_mat or mat
    inner_mat = inner_mat or mat
    part = Part(crease)
    n = len(outer)
    inner = []
    for x, y in outer:
        a = math.atan2(y, x)
        inner.append((r_in * math.cos(a), r_in * math.sin(a)))
    top_outer = inset(outer, bevel) if bevel > 0 else outer
    zt = z1
    zb = z1 - bevel
    for i in range(n):
        j = (i + 1) % n
        o0, o1 = outer[i], outer[j]
        t0, t1 = top_outer[i], top_outer[j]
        i0, i1 = inner[i], inner[j]
        # outer wall
        part.quad(mat, (o0[0], o0[1], z0), (o1[0], o1[1], z0), (o1[0], o1[1], zb), (o0[0], o0[1], zb))
        if bevel > 0:
            part.quad(mat, (o0[0], o0[1], zb), (o1[0], o1[1], zb), (t1[0], t1[1], zt), (t0[0], t0[1], zt))
        # top annulus
        part.quad(top_mat, (t0[0], t0[1], zt), (t1[0], t1[1], zt), (i1[0], i1[1], zt), (i0[0], i0[1], zt))
        # bottom annulus
        part.quad(mat, (i0[0], i0[1], z0), (i1[0], i1[1], z0), (o1[0], o1[1], z0), (o0[0], o0[1], z0))
        # inner wall, facing the axis
        part.quad(inner_mat, (i1[0], i1[1], z0), (i0[0], i0[1], z0), (i0[0], i0[1], zt), (i1[0], i1[1], zt))
    return part


def voxels(cells, size, origin=(0.0, 0.0, 0.0), crease=10.0):
    """Cubes of edge size at integer cells {(i, j, k): mat}; faces between cells are left out."""
    part = Part(crease)
    dirs = [((1, 0, 0), (0, 1, 0), (0, 0, 1)), ((-1, 0, 0), (0, 0, 1), (0, 1, 0)),
            ((0, 1, 0), (0, 0, 1), (1, 0, 0)), ((0, -1, 0), (1, 0, 0), (0, 0, 1)),
            ((0, 0, 1), (1, 0, 0), (0, 1, 0)), ((0, 0, -1), (0, 1, 0), (1, 0, 0))]
    for (i, j, k) in sorted(cells):
        m = cells[(i, j, k)]
        cx = origin[0] + (i + 0.5) * size
        cy = origin[1] + (j + 0.5) * size
        cz = origin[2] + (k + 0.5) * size
        for nrm, u, v in dirs:
            if (i + nrm[0], j + nrm[1], k + nrm[2]) in cells:
                continue
            h = size * 0.5
            c = (cx + nrm[0] * h, cy + nrm[1] * h, cz + nrm[2] * h)
            pa = add(c, add(mul(u, -h), mul(v, -h)))
            pb = add(c, add(mul(u, h), mul(v, -h)))
            pc = add(c, add(mul(u, h), mul(v, h)))
            pd = add(c, add(mul(u, -h), mul(v, h)))
            part.quad_facing(m, pa, pb, pc, pd, nrm)
    return part


def heightfield(mat_fn, xs, ys, zfn, z0, side_mat, crease=30.0):
    """Closed block over the grid xs by ys whose top follows zfn(x, y) and whose bottom is flat
    at z0; each top cell takes the material mat_fn(x, y) of its centre, so stripes and marks can
    be part of a curved surface instead of decals floating above it."""
    part = Part(crease)
    nx, ny = len(xs), len(ys)
    top = [[(xs[i], ys[j], zfn(xs[i], ys[j])) for j in range(ny)] for i in range(nx)]
    for i in range(nx - 1):
        for j in range(ny - 1):
            m = mat_fn((xs[i] + xs[i + 1]) * 0.5, (ys[j] + ys[j + 1]) * 0.5)
            part.quad(m, top[i][j], top[i + 1][j], top[i + 1][j + 1], top[i][j + 1])
    # walls: x = xs[0], x = xs[-1], y = ys[0], y = ys[-1], then the bottom
    for j in range(ny - 1):
        a, b = top[0][j], top[0][j + 1]
        part.quad_facing(side_mat, (a[0], a[1], z0), (b[0], b[1], z0), b, a, (-1, 0, 0))
        a, b = top[-1][j], top[-1][j + 1]
        part.quad_facing(side_mat, (a[0], a[1], z0), (b[0], b[1], z0), b, a, (1, 0, 0))
    for i in range(nx - 1):
        a, b = top[i][0], top[i + 1][0]
        part.quad_facing(side_mat, (a[0], a[1], z0), (b[0], b[1], z0), b, a, (0, -1, 0))
        a, b = top[i][-1], top[i + 1][-1]
        part.quad_facing(side_mat, (a[0], a[1], z0), (b[0], b[1], z0), b, a, (0, 1, 0))
    x0, x1, y0, y1 = xs[0], xs[-1], ys[0], ys[-1]
    part.quad_facing(side_mat, (x0, y0, z0), (x1, y0, z0), (x1, y1, z0), (x0, y1, z0), (0, 0, -1))
    return part


def stripes(x0, x1, n):
    return [x0 + (x1 - x0) * i / n for i in range(n + 1)]


def merge_cuts(*lists):
    """Sorted union of grid coordinates (cell borders where materials change)."""
    out = sorted(set(round(v, 6) for lst in lists for v in lst))
    return out


def disc(mat, cx, cy, r, z, seg=12, crease=10.0):
    """Flat upward disc (an open decal) at height z."""
    part = Part(crease, closed=False)
    pts = circle(cx, cy, r, seg)
    for i in range(seg):
        a, b = pts[i], pts[(i + 1) % seg]
        part.tri(mat, (cx, cy, z), (a[0], a[1], z), (b[0], b[1], z))
    return part


def flat(mat, poly, z, crease=10.0):
    """Flat upward polygon (an open decal) at height z."""
    part = Part(crease, closed=False)
    poly = ccw(poly)
    for i0, i1, i2 in triangulate(poly):
        part.tri(mat, (poly[i0][0], poly[i0][1], z), (poly[i1][0], poly[i1][1], z), (poly[i2][0], poly[i2][1], z))
    return part


# ---------------------------------------------------------------------------------------------
# Models, materials and the writer
# ---------------------------------------------------------------------------------------------


def material(kd, ks=0.3, ns=300.0, amb=0.22, ka=None):
    """A material record (Ka, Kd, Ks, Ns); Ka defaults to a fraction of the diffuse colour."""
    kd = tuple(min(1.0, max(0.0, c)) for c in kd)
    if ka is None:
        ka = tuple(c * amb for c in kd)
    if not isinstance(ks, tuple):
        ks = (ks, ks, ks)
    return (tuple(ka), kd, ks, float(ns))


class Model:
    def __init__(self, base, name, category, materials):
        assert len(name) <= 20, name
        assert len(category) <= 20, category
        for m in materials:
            assert len(m) <= 18, m
        self.base = base
        self.name = name
        self.category = category
        self.materials = dict(materials)
        self.parts = []

    def add(self, *parts):
        for p in parts:
            for t in p.tris:
                assert t[0] in self.materials, (self.base, t[0])
            self.parts.append(p)
        return self

    def triangle_total(self):
        return sum(len(p.tris) for p in self.parts)

    def bounds(self):
        b = [p.bounds() for p in self.parts if p.tris]
        lo = tuple(min(x[0][i] for x in b) for i in range(3))
        hi = tuple(max(x[1][i] for x in b) for i in range(3))
        return lo, hi

    def place(self, floor=-2.0):
        """Centres the model on the z axis in x and y and sets its lowest point to floor."""
        lo, hi = self.bounds()
        dx, dy = -(lo[0] + hi[0]) * 0.5, -(lo[1] + hi[1]) * 0.5
        dz = floor - lo[2]
        for p in self.parts:
            p.move(dx, dy, dz)
        return self

    def problems(self):
        out = []
        for pi, p in enumerate(self.parts):
            if p.closed and p.tris and p.signed_volume() <= 0:
                out.append("part %d encloses negative volume (inside-out)" % pi)
        for pi, p in enumerate(self.parts):
            for (m, a, b, c), ns in zip(p.tris, p.normals()):
                fn = unit(tri_normal(a, b, c))
                if min(dot(fn, n) for n in ns) <= 0.05:
                    out.append("part %d: a corner normal points away from its face" % pi)
                    break
        if self.triangle_total() > 1500:
            out.append("%d triangles" % self.triangle_total())
        used = {t[0] for p in self.parts for t in p.tris}
        for m in self.materials:
            if m not in used:
                out.append("material %s unused" % m)
        return out

    def write(self, folder):
        verts, vindex = [], {}
        norms, nindex = [], {}
        faces = {}  # material -> list of ((v, n), (v, n), (v, n))
        order = []
        for p in self.parts:
            pn = p.normals()
            for (m, a, b, c), ns in zip(p.tris, pn):
                refs = []
                for q, nq in zip((a, b, c), ns):
                    vk = _fmt3(q)
                    if vk not in vindex:
                        vindex[vk] = len(verts) + 1
                        verts.append(vk)
                    nk = _fmt3(unit(nq))
                    if nk not in nindex:
                        nindex[nk] = len(norms) + 1
                        norms.append(nk)
                    refs.append((vindex[vk], nindex[nk]))
                if m not in faces:
                    faces[m] = []
                    order.append(m)
                faces[m].append(refs)
        lines = ["#name:%s" % self.name, "#category:%s" % self.category,
                 "# Pelmora model library: made by tools/gen_models.py, regenerate instead of editing.",
                 "mtllib %s.mtl" % self.base]
        lines += ["v %s" % v for v in verts]
        lines += ["vn %s" % n for n in norms]
        for m in order:
            lines.append("usemtl %s" % m)
            for r in faces[m]:
                lines.append("f %d//%d %d//%d %d//%d" % (r[0] + r[1] + r[2]))
        with open("%s/%s.obj" % (folder, self.base), "w", newline="\n") as f:
            f.write("\n".join(lines) + "\n")
        mt = []
        for m in order:
            ka, kd, ks, ns = self.materials[m]
            mt += ["newmtl %s" % m,
                   "Ka %.3f %.3f %.3f" % ka,
                   "Kd %.3f %.3f %.3f" % kd,
                   "Ks %.3f %.3f %.3f" % ks,
                   "Ns %.1f" % ns,
                   "illum 2",
                   ""]
        with open("%s/%s.mtl" % (folder, self.base), "w", newline="\n") as f:
            f.write("\n".join(mt))
        return len(verts), len(norms), sum(len(v) for v in faces.values())


def _fmt1(x):
    s = "%.4f" % x
    return "0.0000" if s == "-0.0000" else s


def _fmt3(p):
    return "%s %s %s" % (_fmt1(p[0]), _fmt1(p[1]), _fmt1(p[2]))


# =============================================================================================
# The model library
#
# Conventions every model keeps, so that it stands in for the built-in bevelled cube:
# - The scene camera looks straight down the -z axis at the floor; x is to the right, y up the
#   screen and z towards the viewer. A model's recognisable face therefore points along +z and
#   its "top" along +y, like an icon lying on the floor, with real depth below it.
# - Centred on the z axis in x and y (Model.place), lowest point at z = -2 (the cube reaches
#   -1.8), about 4 to 6 units across; at most 1,500 triangles, most well under 800, because
#   every model is drawn twice (once mirrored as its reflection).
# - Marks on a surface (text lines, keys, icons) stand at least 0.1 above it: at the farthest
#   zoom the model is 160 units from the eye and a 16-bit depth buffer resolves only about
#   0.08 units there.
# - The light has a full-strength ambient part, so Ka is kept to about a fifth of Kd; only
#   screens and lamps (GLOW) carry a large Ka to look lit from inside.
# - Display names and category names are at most 20 characters (the catalogue cuts longer
#   ones); the header lines carry no space after the colon, since the catalogue would keep
#   it as part of the value.
# =============================================================================================

MODELS = []


def model(fn):
    MODELS.append(fn)
    return fn


# Shared looks. Ka is a fraction of Kd: the scene light has a full-strength ambient part, so a
# small Ka keeps the sides that face away from the light readable without washing out the tops.
def M(kd, ks=0.25, ns=350.0, amb=0.22):
    return material(kd, ks, ns, amb)


def GLOW(kd, ks=0.2, ns=300.0):
    """Screens and lamps: a high ambient part makes them look lit from inside."""
    return material(kd, ks, ns, amb=0.75)


CATS = {
    "computers": "Computers",
    "documents": "Documents",
    "internet": "Internet",
    "media": "Media",
    "games": "Games",
    "office": "Office",
    "system": "System",
    "pages": "Pages",
}


def bar(mat, x0, y0, x1, y1, z0, z1):
    """A raised strip without a bottom (text lines, keys, grid lines)."""
    return prism(mat, rect(x0, y0, x1, y1), z0, z1, bottom=False)


@model
def computer():
    m = Model("computer", "Computer", CATS["computers"], {
        "case": M((0.78, 0.79, 0.82)), "bezel": M((0.16, 0.17, 0.20), 0.35, 250),
        "screen": GLOW((0.10, 0.33, 0.62)), "window": GLOW((0.62, 0.80, 0.95)),
        "window2": GLOW((0.95, 0.72, 0.25)), "key": M((0.30, 0.31, 0.35), 0.2, 300),
        "stand": M((0.55, 0.57, 0.60), 0.5, 150)})
    # Monitor built upright (facing +z, up +y), then leant back towards the camera.
    mon = Part()
    w, h, b = 5.0, 3.3, 0.24
    mon.extend(box("screen", -w / 2 + b, -h / 2 + b, 0.0, w / 2 - b, h / 2 - b, 0.30, bottom=False))
    for (x0, y0, x1, y1) in ((-w / 2, -h / 2, w / 2, -h / 2 + b), (-w / 2, h / 2 - b, w / 2, h / 2),
                             (-w / 2, -h / 2 + b, -w / 2 + b, h / 2 - b), (w / 2 - b, -h / 2 + b, w / 2, h / 2 - b)):
        mon.extend(box("bezel", x0, y0, 0.0, x1, y1, 0.48, bevel=0.06, bottom=False))
    mon.extend(rbox("bezel", 0, 0, w, h, -0.25, 0.0, r=0.1, bevel=0.08, top=False))
    mon.extend(bar("window", -2.1, -0.2, -0.2, 1.2, 0.30, 0.42))
    mon.extend(bar("window2", 0.3, -1.05, 2.1, 0.4, 0.30, 0.42))
    mon.rotate("x", 38).move(0, 0.9, -0.1)
    m.add(mon)
    # Stand: a foot plate and a neck up to the back of the monitor.
    m.add(rbox("stand", 0, 0.9, 2.0, 1.3, -2.0, -1.8, r=0.4, bevel=0.05))
    m.add(sweep("stand", [(0, 0.9, -1.85), (0, 0.95, -0.4)], 0.28, seg=10))
    # Keyboard lying in front of the monitor.
    kb = Part()
    kb.extend(rbox("case", 0, -2.45, 4.9, 1.45, -2.0, -1.7, r=0.15, bevel=0.06))
    kw, kh, gap = 0.36, 0.3, 0.07
    for row in range(3):
        y = -1.95 - row * (kh + gap)
        off = (0.0, 0.12, 0.24)[row]
        for col in range(11):
            x = -2.22 + off + col * (kw + gap)
            if x + kw > 2.3:
                continue
            kb.extend(bar("key", x, y - kh, x + kw, y, -1.7, -1.56))
    kb.extend(bar("key", -1.2, -3.0, 1.2, -2.74, -1.7, -1.56))
    m.add(kb)
    return m


@model
def document():
    m = Model("document", "Document", CATS["documents"], {
        "paper": M((0.86, 0.87, 0.89), 0.15, 400), "fold": M((0.70, 0.72, 0.76), 0.15, 400),
        "ink": M((0.24, 0.36, 0.62)), "title": M((0.78, 0.25, 0.22))})
    sheet = [(-1.9, -2.5), (1.9, -2.5), (1.9, 1.5), (0.9, 2.5), (-1.9, 2.5)]
    m.add(prism("paper", sheet, -2.0, -1.6, bevel=0.05))
    m.add(prism("fold", [(0.9, 1.5), (1.9, 1.5), (0.9, 2.5)], -1.6, -1.45, bevel=0.03))
    m.add(bar("title", -1.45, 1.45, 0.35, 1.85, -1.6, -1.46))
    lens = (2.9, 2.6, 3.0, 2.2, 2.9, 2.7, 1.8)
    for i, ln in enumerate(lens):
        y = 0.85 - i * 0.5
        m.add(bar("ink", -1.45, y - 0.16, -1.45 + ln, y, -1.6, -1.47))
    return m


WORLD = [
    # 36 columns of 10 degrees from 180W, 18 rows of 10 degrees from 90N; '#' land, '.' water.
    "....................................",
    "......###.....#######...............",
    ".#######.########..###..############",
    "..######..####.....###.############.",
    "...#######.##.....########.#########",
    "....######.......#########.#######..",
    ".....#####.......##.######..#####...",
    "......###.......##########..#.##....",
    ".......##.......#########....#..#...",
    "........####......######.......##...",
    ".........#####....#####.........#...",
    ".........####.....####.......####...",
    ".........###......###........#####..",
    ".........##.......##..........###...",
    "..........#.........................",
    "....................................",
    ".....########################.......",
    "####################################",
]


@model
def globe():
    m = Model("globe", "Globe", CATS["internet"], {
        "sea": M((0.12, 0.38, 0.78), 0.45, 200), "land": M((0.30, 0.66, 0.26), 0.3, 300),
        "ice": M((0.88, 0.90, 0.93), 0.3, 300), "ring": M((0.96, 0.72, 0.20), 0.6, 120)})
    r = 2.1
    seg, rings = 20, 12
    part = Part(crease=50)
    for i in range(rings):
        la0 = -90 + 180.0 * i / rings
        la1 = -90 + 180.0 * (i + 1) / rings
        for k in range(seg):
            lo0 = 360.0 * k / seg
            lo1 = 360.0 * (k + 1) / seg

            def pt(la, lo):
                a, o = math.radians(la), math.radians(lo)
                return (r * math.cos(a) * math.cos(o), r * math.cos(a) * math.sin(o), r * math.sin(a))

            lat_c, lon_c = (la0 + la1) / 2, (lo0 + lo1) / 2
            geo_lon = (lon_c + 105.0 + 180.0) % 360.0
            row = min(17, max(0, int((90.0 - lat_c) / 10.0)))
            col = min(35, int(geo_lon / 10.0))
            mat = "land" if WORLD[row][col] == "#" else "sea"
            if abs(lat_c) > 72:
                mat = "ice"
            part.quad(mat, pt(la0, lo0), pt(la0, lo1), pt(la1, lo1), pt(la1, lo0))
    part.rotate("x", -67)
    m.add(part)
    ring = sweep("ring", arc_path(0, 0, 2.75, 0, 360, 36), 0.09, seg=5, closed=True)
    ring.rotate("x", 24).rotate("z", -18)
    m.add(ring)
    return m


def gear_outline(teeth, r_root, r_tip, tip_frac=0.34, base_frac=0.56, arc_seg=2, phase=0.0):
    pitch = 360.0 / teeth
    pts = []
    for t in range(teeth):
        a = phase + t * pitch
        b0 = a - pitch * base_frac / 2
        b1 = a + pitch * base_frac / 2
        t0 = a - pitch * tip_frac / 2
        t1 = a + pitch * tip_frac / 2
        pts += [(r_root * math.cos(math.radians(b0)), r_root * math.sin(math.radians(b0)))]
        pts += arc_pts(0, 0, r_tip, t0, t1, arc_seg)
        pts += [(r_root * math.cos(math.radians(b1)), r_root * math.sin(math.radians(b1)))]
        nxt = a + pitch - pitch * base_frac / 2
        pts += arc_pts(0, 0, r_root, b1, nxt, arc_seg)[1:-1]
    return pts


@model
def gear():
    m = Model("gear", "Settings", CATS["system"], {
        "steel": M((0.55, 0.60, 0.68), 0.55, 160), "hub": M((0.32, 0.36, 0.42), 0.5, 200),
        "brass": M((0.92, 0.62, 0.18), 0.55, 160)})
    big = ring_prism("steel", gear_outline(10, 1.62, 2.12, arc_seg=1), 0.62, -2.0, -1.15, bevel=0.12, inner_mat="hub")
    big.extend(ring_prism("hub", circle(0, 0, 1.05, 20), 0.62, -1.15, -0.95))
    big.move(-0.75, -0.7, 0)
    small = ring_prism("brass", gear_outline(7, 0.95, 1.32, arc_seg=1, phase=8), 0.38, -1.95, -1.25, bevel=0.08, inner_mat="hub")
    small.extend(ring_prism("hub", circle(0, 0, 0.62, 14), 0.38, -1.25, -1.1))
    small.move(1.75, 1.55, 0)
    m.add(big, small)
    return m


@model
def page_pelmora():
    m = Model("page_pelmora", "Pelmora Page", CATS["pages"], {
        "floor": GLOW((0.10, 0.22, 0.38), 0.4, 250), "rim": GLOW((0.25, 0.80, 0.95), 0.5, 200),
        "grid": GLOW((0.30, 0.52, 0.72)), "cube": M((0.0, 0.80, 0.05), 0.8, 250),
        "ball": M((0.90, 0.22, 0.18), 0.7, 150), "cone": M((0.98, 0.62, 0.12), 0.6, 200),
        "base": M((0.14, 0.16, 0.22), 0.3, 300)})
    s = 2.45
    m.add(rbox("base", 0, 0, 2 * s, 2 * s, -2.0, -1.6, r=0.35, bevel=0.08))
    m.add(box("floor", -s + 0.3, -s + 0.3, -1.6, s - 0.3, s - 0.3, -1.45, bottom=False))
    b = 0.3
    for (x0, y0, x1, y1) in ((-s, -s, s, -s + b), (-s, s - b, s, s), (-s, -s + b, -s + b, s - b), (s - b, -s + b, s, s - b)):
        m.add(box("rim", x0, y0, -1.6, x1, y1, -1.25, bevel=0.07, bottom=False))
    g = s - 0.3
    for i in range(1, 4):
        v = -g + 2 * g * i / 4
        m.add(bar("grid", v - 0.04, -g, v + 0.04, g, -1.45, -1.32))
        m.add(bar("grid", -g, v - 0.04, g, v + 0.04, -1.45, -1.32))
    c = 0.48
    m.add(rbox("cube", -0.95, 0.9, 2 * c, 2 * c, -1.45, -1.45 + 2 * c, r=0.1, bevel=0.1))
    m.add(sphere("ball", (0.95, 0.75, -1.45 + 0.5), 0.5, seg=14, rings=8))
    m.add(lathe("cone", [(0, -1.45), (0.55, -1.45), (0.0, -0.45)], 14).move(0.0, -1.0, 0))
    return m

@model
def laptop():
    m = Model("laptop", "Laptop", CATS["computers"], {
        "alu": M((0.70, 0.72, 0.76), 0.5, 200), "bezel": M((0.12, 0.12, 0.14), 0.4, 250),
        "screen": GLOW((0.16, 0.50, 0.58)), "window": GLOW((0.92, 0.94, 0.96)),
        "bar": GLOW((0.95, 0.45, 0.30)), "key": M((0.18, 0.18, 0.21), 0.2, 300),
        "pad": M((0.58, 0.60, 0.64), 0.4, 250)})
    w = 5.0
    m.add(rbox("alu", 0, -1.25, w, 3.1, -2.0, -1.72, r=0.22, bevel=0.07))
    for row in range(3):
        y = -0.1 - row * 0.42
        for col in range(11):
            x = -2.15 + col * 0.4
            m.add(bar("key", x, y - 0.33, x + 0.33, y, -1.72, -1.6))
    m.add(bar("key", -1.1, -1.72, 1.1, -1.42, -1.72, -1.6))
    m.add(prism("pad", rrect(0, -2.3, 1.7, 0.75, 0.1, 2), -1.72, -1.62, bottom=False))
    lid = Part()
    lh = 3.2
    lid.extend(rbox("alu", 0, 0, w, lh, -0.2, 0.0, r=0.22, bevel=0.06, top=False))
    lid.extend(prism("bezel", rrect(0, 0, w, lh, 0.22, 3), 0.0, 0.1, bottom=False))
    lid.extend(bar("screen", -w / 2 + 0.25, -lh / 2 + 0.28, w / 2 - 0.25, lh / 2 - 0.22, 0.1, 0.22))
    lid.extend(bar("window", -1.9, -0.9, 0.6, 1.0, 0.22, 0.34))
    lid.extend(bar("bar", -1.9, 0.75, 0.6, 1.0, 0.34, 0.40))
    lid.move(0, lh / 2, 0).rotate("x", 48).move(0, 0.3, -1.72)
    m.add(lid)
    return m


@model
def phone():
    m = Model("phone", "Phone", CATS["computers"], {
        "body": M((0.13, 0.14, 0.17), 0.6, 150), "screen": GLOW((0.10, 0.16, 0.36)),
        "a1": GLOW((0.95, 0.35, 0.30)), "a2": GLOW((0.98, 0.72, 0.20)), "a3": GLOW((0.30, 0.80, 0.40)),
        "a4": GLOW((0.30, 0.62, 0.98)), "a5": GLOW((0.70, 0.45, 0.95)), "a6": GLOW((0.25, 0.85, 0.85)),
        "cam": M((0.02, 0.02, 0.03), 0.9, 60)})
    m.add(rbox("body", 0, 0, 2.8, 5.3, -2.0, -1.4, r=0.45, bevel=0.14, steps=2, seg=4))
    m.add(prism("screen", rrect(0, 0, 2.45, 4.85, 0.28, 3), -1.4, -1.28, bottom=False))
    cols = ["a1", "a2", "a3", "a4", "a5", "a6"]
    k = 0
    for row in range(5):
        for col in range(4):
            x = -0.9 + col * 0.6
            y = 1.75 - row * 0.62
            m.add(bar(cols[k % 6], x - 0.2, y - 0.2, x + 0.2, y + 0.2, -1.28, -1.16))
            k += 1
    for col in range(4):
        x = -0.9 + col * 0.6
        m.add(bar(cols[(col + 3) % 6], x - 0.2, -2.15, x + 0.2, -1.75, -1.28, -1.16))
    m.add(cylinder("cam", 0, 2.22, 0.09, -1.28, -1.18, seg=8, bottom=False))
    return m


@model
def printer():
    m = Model("printer", "Printer", CATS["computers"], {
        "case": M((0.82, 0.83, 0.86), 0.35, 250), "dark": M((0.20, 0.21, 0.24), 0.3, 250),
        "paper": M((0.90, 0.91, 0.93), 0.1, 400), "ink1": M((0.15, 0.55, 0.85)),
        "ink2": M((0.90, 0.30, 0.45)), "ink3": M((0.95, 0.80, 0.20)), "led": GLOW((0.25, 0.95, 0.35))})
    m.add(rbox("case", 0, 0.0, 5.2, 3.0, -2.0, -0.7, r=0.35, bevel=0.16, steps=2))
    # Paper waiting in the rear tray, leaning back.
    sheet = Part()
    sheet.extend(box("paper", -1.7, 0.0, -0.04, 1.7, 2.3, 0.04))
    sheet.rotate("x", 36).move(0, 0.8, -0.85)
    m.add(sheet)
    m.add(box("dark", -1.9, 0.55, -0.86, 1.9, 0.95, -0.55))
    # Printed page coming out of the front slot.
    m.add(bar("dark", -2.0, -1.62, 2.0, -1.35, -0.7, -0.58))
    out = box("paper", -1.7, -3.0, -1.58, 1.7, -1.0, -1.5)
    m.add(out)
    m.add(bar("ink1", -1.35, -2.75, -0.2, -1.85, -1.5, -1.4))
    m.add(bar("ink2", 0.0, -2.05, 1.35, -1.85, -1.5, -1.4))
    m.add(bar("ink3", 0.0, -2.45, 1.1, -2.25, -1.5, -1.4))
    m.add(bar("ink2", 0.0, -2.85, 1.35, -2.65, -1.5, -1.4))
    # Control panel.
    m.add(bar("dark", 1.35, -1.2, 2.35, -0.25, -0.7, -0.58))
    m.add(cylinder("led", 1.65, -0.72, 0.17, -0.58, -0.45, seg=10, bottom=False))
    m.add(cylinder("case", 2.05, -0.72, 0.14, -0.58, -0.47, seg=10, bottom=False))
    return m


@model
def mouse():
    m = Model("mouse", "Mouse", CATS["computers"], {
        "shell": M((0.90, 0.91, 0.93), 0.55, 180), "dark": M((0.18, 0.19, 0.22), 0.4, 200),
        "wheel": M((0.25, 0.55, 0.95), 0.5, 180)})
    body = sphere("shell", (0, 0, 0), 1.65, seg=16, rings=12, rz=1.25)

    def shape(p):
        x, y, z = p
        y = y * 1.55
        y += 0.25 * (x * x) * (1 if y > 0 else -0.3) * 0.2
        if z < 0:
            z *= 0.35
        # lower at the back, higher at the front buttons
        z *= 1.0 + 0.12 * (y / 2.5)
        return (x, y, z)

    body.map(shape)
    m.add(body)

    def top(y):
        return 1.25 * math.sqrt(max(0.0, 1 - (y / (1.65 * 1.55)) ** 2)) * (1.0 + 0.12 * (y / 2.5))

    seam = [(0.0, y, top(y) - 0.02) for y in stripes(0.55, 2.45, 8)]
    m.add(sweep("dark", seam, 0.06, seg=6))
    wheel = cylinder("wheel", 0, 0, 0.3, -0.12, 0.12, seg=14, bevel=0.04)
    wheel.rotate("y", 90).move(0, 1.15, top(1.15) - 0.12)
    m.add(wheel)
    cable = [(0.0, 2.45, -0.3), (0.0, 2.9, -0.35), (0.3, 3.3, -0.4), (0.0, 3.7, -0.4), (-0.35, 4.0, -0.4)]
    m.add(sweep("dark", cable, 0.09, seg=6))
    return m


@model
def papers():
    m = Model("papers", "Papers", CATS["documents"], {
        "paper": M((0.86, 0.87, 0.89), 0.15, 400), "paper2": M((0.88, 0.84, 0.72), 0.15, 400),
        "paper3": M((0.70, 0.80, 0.90), 0.15, 400), "ink": M((0.30, 0.33, 0.40)),
        "clip": M((0.75, 0.78, 0.82), 0.8, 80)})
    sheets = [("paper3", -11, (0.15, 0.1)), ("paper2", 7, (-0.1, 0.05)), ("paper", -3, (0.0, -0.05))]
    z = -2.0
    for mat, ang, (dx, dy) in sheets:
        p = box(mat, -1.85, -2.35, z, 1.85, 2.35, z + 0.22, bevel=0.04)
        p.rotate("z", ang).move(dx, dy, 0)
        m.add(p)
        z += 0.26
    top = z - 0.04
    ink = Part()
    ink.extend(bar("ink", -1.35, 1.4, 0.6, 1.75, top, top + 0.13))
    for i, ln in enumerate((2.7, 2.4, 2.7, 1.9, 2.6, 2.2, 1.5)):
        y = 0.95 - i * 0.48
        ink.extend(bar("ink", -1.35, y - 0.14, -1.35 + ln, y, top, top + 0.12))
    ink.rotate("z", -3).move(0, -0.05, 0)
    m.add(ink)
    clip = sweep("clip", [(0.9, 1.6, top + 0.1), (0.9, 2.75, top + 0.1), (1.25, 2.75, top + 0.1), (1.25, 1.85, top + 0.1)], 0.06, seg=6)
    clip.rotate("z", -3)
    m.add(clip)
    return m


@model
def folder():
    m = Model("folder", "Folder", CATS["documents"], {
        "back": M((0.86, 0.58, 0.16), 0.25, 300), "front": M((0.99, 0.77, 0.30), 0.25, 300),
        "paper": M((0.90, 0.91, 0.93), 0.1, 400)})
    back = [(-2.7, -2.0), (2.7, -2.0), (2.7, 1.8), (-0.3, 1.8), (-0.75, 2.35), (-2.7, 2.35)]
    m.add(prism("back", [(x, y) for x, y in rrect_like(back)], -2.0, -1.8, bevel=0.05))
    pp = box("paper", -2.25, -1.7, -1.8, 2.25, 2.05, -1.66, bevel=0.03)
    pp.rotate("z", 2.5)
    m.add(pp)
    front = rbox("front", 0, -0.3, 5.4, 3.4, -0.16, 0.0, r=0.12, bevel=0.05)
    front.move(0, 1.7, 0).rotate("x", 9).move(0, -2.0, -1.62)
    m.add(front)
    return m


def rrect_like(poly, r=0.12, seg=2):
    """Rounds every corner of a polygon a little (convex and concave alike)."""
    poly = ccw(poly)
    out = []
    n = len(poly)
    for i in range(n):
        p0, p1, p2 = poly[i - 1], poly[i], poly[(i + 1) % n]
        d0 = (p1[0] - p0[0], p1[1] - p0[1])
        d1 = (p2[0] - p1[0], p2[1] - p1[1])
        l0, l1 = math.hypot(*d0), math.hypot(*d1)
        rr = min(r, l0 * 0.45, l1 * 0.45)
        a = (p1[0] - d0[0] / l0 * rr, p1[1] - d0[1] / l0 * rr)
        b = (p1[0] + d1[0] / l1 * rr, p1[1] + d1[1] / l1 * rr)
        for k in range(seg + 1):
            t = k / seg
            # quadratic Bezier through the corner
            x = (1 - t) ** 2 * a[0] + 2 * (1 - t) * t * p1[0] + t * t * b[0]
            y = (1 - t) ** 2 * a[1] + 2 * (1 - t) * t * p1[1] + t * t * b[1]
            out.append((x, y))
    return dedupe_poly(out)


@model
def book():
    m = Model("book", "Book", CATS["documents"], {
        "cover": M((0.62, 0.12, 0.14), 0.35, 250), "page": M((0.93, 0.90, 0.80), 0.1, 400),
        "text": M((0.45, 0.42, 0.40), 0.1, 400), "ribbon": M((0.95, 0.75, 0.20), 0.4, 250)})
    m.add(rbox("cover", 0, 0, 6.0, 4.4, -2.0, -1.82, r=0.15, bevel=0.05))
    half = 2.75
    base = -1.82

    def ztop(x, y):
        u = abs(x) / half
        return base + 0.12 + 0.55 * math.sin(math.pi * 0.5 * min(1.0, u) ** 0.55) - 0.18 * max(0.0, u - 0.85) / 0.15

    y0, y1 = -2.0, 2.0
    lines = []
    for i in range(7):
        yc = 1.4 - i * 0.44
        lines.append((yc - 0.1, yc + 0.1))

    def matf(x, y):
        u = abs(x)
        if 0.35 < u < 2.45:
            for a, b in lines:
                if a < y < b:
                    short = (x > 0 and yc_short(y)) or (x < 0 and y < -1.0 and u < 1.2)
                    return "page" if short else "text"
        return "page"

    def yc_short(y):
        return y < -1.3 and abs(y + 1.35) < 0.2

    ys = merge_cuts([y0, y1], [v for ab in lines for v in ab])
    for sign in (-1, 1):
        xs = [sign * v for v in merge_cuts(stripes(0.03, half, 5), [0.35, 2.45])]
        if sign < 0:
            xs = xs[::-1]
        m.add(heightfield(matf, xs, ys, ztop, base, "page"))
    rib = [(0.45, 2.0, base + 0.35), (0.55, 2.4, base + 0.0), (0.75, 2.8, base - 0.12)]
    m.add(sweep("ribbon", rib, 0.09, seg=6))
    return m


@model
def picture():
    m = Model("picture", "Picture", CATS["documents"], {
        "frame": M((0.62, 0.40, 0.20), 0.35, 250), "sky": GLOW((0.42, 0.70, 0.95)),
        "hill": M((0.25, 0.62, 0.30)), "rock": M((0.45, 0.48, 0.55)), "snow": M((0.92, 0.93, 0.96)),
        "sun": GLOW((1.0, 0.82, 0.25))})
    w, h, b = 5.4, 4.2, 0.35
    m.add(box("sky", -w / 2 + b, -h / 2 + b, -2.0, w / 2 - b, h / 2 - b, -1.72))
    for (x0, y0, x1, y1) in ((-w / 2, -h / 2, w / 2, -h / 2 + b), (-w / 2, h / 2 - b, w / 2, h / 2),
                             (-w / 2, -h / 2 + b, -w / 2 + b, h / 2 - b), (w / 2 - b, -h / 2 + b, w / 2, h / 2 - b)):
        m.add(box("frame", x0, y0, -2.0, x1, y1, -1.35, bevel=0.08))
    yb = -h / 2 + b
    m.add(prism("rock", [(-2.35, yb), (0.65, yb), (-0.85, 1.05)], -1.72, -1.6, bottom=False))
    m.add(prism("snow", [(-1.25, 0.5), (-0.45, 0.5), (-0.85, 1.05)], -1.6, -1.5, bottom=False))
    m.add(prism("rock", [(-0.4, yb), (2.35, yb), (2.35, -0.2), (1.0, 0.55)], -1.72, -1.62, bottom=False))
    m.add(prism("snow", [(0.6, 0.2), (1.4, 0.2), (1.0, 0.55)], -1.62, -1.52, bottom=False))
    m.add(prism("hill", [(-2.35, yb), (2.35, yb), (2.35, -1.0), (0.9, -0.75), (-0.6, -1.1), (-2.35, -0.55)], -1.6, -1.48, bottom=False))
    m.add(cylinder("sun", 1.45, 1.15, 0.42, -1.72, -1.58, seg=16, bottom=False))
    return m

def slanted_stripes(x0, x1, y0, y1, width, slant):
    """Parallelogram pieces tiling the strip x0..x1, y0..y1; even and odd pieces alternate."""
    out = []
    x = x0 - slant - width
    k = 0
    while x < x1:
        a, b = x, x + width
        pts = [(min(max(a, x0), x1), y0), (min(max(b, x0), x1), y0),
               (min(max(b + slant, x0), x1), y1), (min(max(a + slant, x0), x1), y1)]
        pts = dedupe_poly(pts)
        if len(pts) >= 3 and abs(poly_area(pts)) > 1e-4:
            out.append((k, pts))
        x += width
        k += 1
    return out


@model
def envelope():
    m = Model("envelope", "Mail", CATS["internet"], {
        "paper": M((0.90, 0.88, 0.82), 0.15, 400), "flap": M((0.78, 0.76, 0.70), 0.15, 400),
        "seal": M((0.80, 0.12, 0.14), 0.6, 150), "line": M((0.70, 0.68, 0.62), 0.1, 400)})
    w, h = 5.4, 3.6
    m.add(rbox("paper", 0, 0, w, h, -2.0, -1.55, r=0.12, bevel=0.06))
    for sx in (-1, 1):
        m.add(prism("line", [(sx * (w / 2 - 0.2), -h / 2 + 0.15), (sx * (w / 2 - 0.08), -h / 2 + 0.3),
                              (sx * 0.45, -0.05), (sx * 0.3, -0.2)], -1.55, -1.45, bottom=False))
    m.add(prism("flap", [(-w / 2 + 0.05, h / 2 - 0.05), (0.0, -0.35), (w / 2 - 0.05, h / 2 - 0.05)], -1.55, -1.36, bevel=0.05))
    m.add(cylinder("seal", 0, -0.1, 0.45, -1.4, -1.18, seg=16, bevel=0.06))
    return m


@model
def chat():
    m = Model("chat", "Chat", CATS["internet"], {
        "blue": M((0.20, 0.50, 0.92), 0.4, 220), "green": M((0.25, 0.78, 0.42), 0.4, 220),
        "white": M((0.95, 0.96, 0.97), 0.3, 250), "text": M((0.75, 0.86, 1.0), 0.2, 300)})
    a = prism("blue", rrect(-0.5, 0.75, 4.2, 2.6, 0.9, 5), -2.0, -1.5, bevel=0.14, steps=2)
    a.extend(prism("blue", [(-2.0, -0.2), (-1.0, -0.2), (-2.3, -0.95)], -2.0, -1.5, bevel=0.14, steps=2))
    m.add(a)
    for i, ln in enumerate((2.9, 2.3, 2.7)):
        y = 1.55 - i * 0.45
        m.add(bar("text", -2.05, y - 0.18, -2.05 + ln, y, -1.5, -1.38))
    b = prism("green", rrect(0.8, -0.8, 3.4, 2.0, 0.85, 5), -1.75, -1.05, bevel=0.16, steps=2)
    b.extend(prism("green", [(1.4, -1.55), (2.2, -1.55), (2.55, -2.25)], -1.75, -1.05, bevel=0.16, steps=2))
    m.add(b)
    for i in range(3):
        m.add(cylinder("white", 0.05 + i * 0.75, -0.8, 0.24, -1.1, -0.92, seg=10, bevel=0.05))
    return m


@model
def cloud():
    m = Model("cloud", "Cloud", CATS["internet"], {
        "cloud": M((0.86, 0.91, 0.98), 0.35, 250), "arrow": M((0.20, 0.55, 0.95), 0.4, 220)})
    blobs = [(-1.75, -0.45, 1.05), (-0.55, 0.45, 1.45), (1.0, 0.25, 1.25), (2.05, -0.45, 0.9), (0.35, -0.6, 1.15)]
    for (x, y, r) in blobs:
        p = sphere("cloud", (0, 0, 0), r, seg=10, rings=7)
        p.map(lambda q, r=r: (q[0], q[1], q[2] * (0.75 if q[2] > 0 else 0.25)))
        p.move(x, y, -1.7 + r * 0.25)
        m.add(p)
    arrow = [(0.0, 0.9), (0.75, 0.05), (0.28, 0.05), (0.28, -0.85), (-0.28, -0.85), (-0.28, 0.05), (-0.75, 0.05)]
    m.add(prism("arrow", arrow, -0.2, 0.05, bevel=0.07).move(0.05, -0.1, 0.55))
    return m


@model
def download():
    m = Model("download", "Download", CATS["internet"], {
        "tray": M((0.55, 0.60, 0.68), 0.45, 200), "arrow": M((0.20, 0.74, 0.36), 0.45, 200)})
    tray = [(-2.5, -2.6), (2.5, -2.6), (2.5, -0.9), (2.0, -0.9), (2.0, -2.1), (-2.0, -2.1), (-2.0, -0.9), (-2.5, -0.9)]
    m.add(prism("tray", rrect_like(tray, 0.1), -2.0, -1.35, bevel=0.08))
    arrow = [(0.0, -1.55), (1.45, 0.15), (0.55, 0.15), (0.55, 2.6), (-0.55, 2.6), (-0.55, 0.15), (-1.45, 0.15)]
    m.add(prism("arrow", arrow, -2.0, -0.95, bevel=0.2, steps=2))
    return m


@model
def music():
    m = Model("music", "Music", CATS["media"], {"note": M((0.70, 0.24, 0.86), 0.6, 150)})
    for (cx, cy) in ((-1.45, -1.7), (1.3, -1.2)):
        head = circle(0, 0, 0.78, 20, ry=0.56)
        m.add(prism("note", poly_xform(head, cx, cy, rot=25), -2.0, -1.35, bevel=0.18, steps=2))
    m.add(prism("note", rect(-0.95, -1.6, -0.7, 1.9), -2.0, -1.45, bevel=0.06))
    m.add(prism("note", rect(1.8, -1.1, 2.05, 2.45), -2.0, -1.45, bevel=0.06))
    m.add(prism("note", [(-0.95, 1.3), (2.05, 1.85), (2.05, 2.55), (-0.95, 2.0)], -2.0, -1.4, bevel=0.08))
    return m


@model
def clapper():
    m = Model("clapper", "Video", CATS["media"], {
        "slate": M((0.16, 0.16, 0.19), 0.35, 250), "white": M((0.92, 0.92, 0.94), 0.3, 250),
        "black": M((0.08, 0.08, 0.09), 0.4, 200), "hinge": M((0.70, 0.72, 0.76), 0.7, 100),
        "chalk": M((0.80, 0.82, 0.86), 0.1, 400)})
    w = 5.0
    m.add(rbox("slate", 0, -1.0, w, 3.0, -2.0, -1.6, r=0.12, bevel=0.06))
    for (x0, x1) in ((-2.1, 0.2), (0.6, 2.1)):
        m.add(bar("chalk", x0, -0.55, x1, -0.42, -1.6, -1.48))
    m.add(bar("chalk", -2.1, -1.45, 2.1, -1.32, -1.6, -1.48))
    m.add(bar("chalk", -0.1, -2.35, 0.03, -0.55, -1.6, -1.48))
    lower = Part()
    for k, pts in slanted_stripes(-w / 2, w / 2, 0.5, 1.15, 0.62, 0.4):
        lower.extend(prism("white" if k % 2 else "black", pts, -2.0, -1.6))
    m.add(lower)
    upper = Part()
    for k, pts in slanted_stripes(-w / 2, w / 2, 0.0, 0.65, 0.62, -0.4):
        upper.extend(prism("black" if k % 2 else "white", pts, 0.0, 0.38))
    upper.move(0, 1.2, 0).rotate("z", 16, about=(-w / 2, 1.2, 0)).rotate("x", -10, about=(0, 1.2, 0)).move(0, 0.04, -1.6)
    m.add(upper)
    m.add(cylinder("hinge", -w / 2 + 0.3, 1.18, 0.22, -1.6, -1.05, seg=12, bevel=0.04))
    return m


@model
def camera():
    m = Model("camera", "Camera", CATS["media"], {
        "body": M((0.20, 0.20, 0.23), 0.35, 250), "silver": M((0.76, 0.78, 0.82), 0.6, 120),
        "rubber": M((0.08, 0.08, 0.09), 0.2, 300), "glass": M((0.10, 0.18, 0.40), 1.0, 40),
        "red": M((0.90, 0.18, 0.16), 0.6, 150), "flash": GLOW((0.95, 0.95, 0.88))})
    m.add(prism("silver", [(-1.1, 1.2), (1.1, 1.2), (0.75, 2.1), (-0.75, 2.1)], -2.0, -0.75, bevel=0.1))
    m.add(rbox("body", 0, -0.2, 5.4, 3.3, -2.0, -0.65, r=0.45, bevel=0.15, steps=2))
    m.add(bar("silver", -2.45, 0.75, 2.45, 1.2, -0.65, -0.55))
    prof = [(1.55, -0.66), (1.55, -0.25), (1.4, -0.18), (1.4, 0.05), (1.05, 0.08),
            (0.9, 0.16), (0.6, 0.24), (0.3, 0.28), (0.0, 0.29)]
    mats = ["silver", "silver", "rubber", "rubber", "glass", "glass", "glass", "glass"]
    m.add(lathe("silver", prof, 24, mats=mats, crease=40).move(0, -0.45, 0))
    m.add(bar("flash", -2.25, 0.05, -1.45, 0.55, -0.65, -0.5))
    m.add(cylinder("red", 1.95, 1.35, 0.28, -0.9, -0.45, seg=12, bevel=0.05))
    return m


@model
def headphones():
    m = Model("headphones", "Headphones", CATS["media"], {
        "band": M((0.20, 0.21, 0.24), 0.45, 200), "cup": M((0.85, 0.22, 0.25), 0.5, 180),
        "pad": M((0.12, 0.12, 0.14), 0.2, 300), "metal": M((0.72, 0.74, 0.78), 0.7, 100)})
    r = 2.15
    band = arc_path(0, -0.5, r, 0, 180, 14, z=-1.7)
    m.add(sweep("band", band, 0.26, seg=8))
    for sx in (-1, 1):
        x = sx * r
        m.add(prism("metal", rect(x - 0.12, -1.3, x + 0.12, -0.45), -1.9, -1.55))
        m.add(rbox("cup", x + sx * 0.12, -1.55, 1.05, 2.0, -2.0, -1.0, r=0.5, bevel=0.25, steps=2, seg=3, bottom_bevel=0.0))
        m.add(rbox("pad", x - sx * 0.5, -1.55, 0.55, 1.8, -1.95, -1.2, r=0.27, bevel=0.15, steps=1, seg=2))
    return m


@model
def speaker():
    m = Model("speaker", "Speaker", CATS["media"], {
        "wood": M((0.45, 0.27, 0.15), 0.3, 250), "front": M((0.14, 0.14, 0.16), 0.25, 300),
        "rim": M((0.68, 0.70, 0.74), 0.6, 120), "cone": M((0.26, 0.26, 0.29), 0.2, 300),
        "cap": M((0.06, 0.06, 0.07), 0.9, 60)})
    m.add(rbox("wood", 0, 0, 3.9, 5.5, -2.0, -1.05, r=0.25, bevel=0.12, steps=2))
    m.add(prism("front", rrect(0, 0, 3.5, 5.1, 0.18, 2), -1.05, -0.92, bottom=False))
    woofer = [(1.5, -0.92), (1.5, -0.66), (1.38, -0.58), (1.26, -0.62), (0.52, -0.86), (0.44, -0.82),
              (0.28, -0.72), (0.0, -0.68)]
    m.add(lathe("rim", woofer, 24, mats=["rim", "rim", "rim", "cone", "cone", "cap", "cap"]).move(0, -1.0, 0))
    tweeter = [(0.75, -0.92), (0.75, -0.74), (0.62, -0.7), (0.48, -0.72), (0.36, -0.6), (0.2, -0.52), (0.0, -0.5)]
    m.add(lathe("rim", tweeter, 16, mats=["rim", "rim", "rim", "cap", "cap", "cap"]).move(0, 1.55, 0))
    return m


@model
def tv():
    m = Model("tv", "Television", CATS["media"], {
        "case": M((0.80, 0.26, 0.18), 0.4, 220), "bezel": M((0.12, 0.12, 0.14), 0.3, 250),
        "screen": GLOW((0.22, 0.56, 0.70)), "play": GLOW((0.95, 0.96, 0.98)),
        "knob": M((0.92, 0.86, 0.70), 0.5, 180), "metal": M((0.72, 0.74, 0.78), 0.7, 100)})
    m.add(rbox("case", 0, -0.5, 5.2, 3.8, -2.0, -0.95, r=0.5, bevel=0.18, steps=2))
    m.add(prism("bezel", rrect(-0.55, -0.5, 3.6, 3.0, 0.55, 4), -0.95, -0.82, bottom=False))
    m.add(prism("screen", rrect(-0.55, -0.5, 3.2, 2.6, 0.45, 4), -0.82, -0.7, bottom=False))
    m.add(prism("play", [(-0.95, -1.2), (0.25, -0.5), (-0.95, 0.2)], -0.7, -0.58, bottom=False))
    for y in (0.45, -0.45):
        m.add(lathe("knob", [(0.3, -0.95), (0.3, -0.78), (0.24, -0.72), (0.0, -0.72)], 10).move(1.95, y, 0))
    for i in range(3):
        m.add(bar("bezel", 1.6, -1.15 - i * 0.25, 2.3, -1.05 - i * 0.25, -0.95, -0.85))
    base = (0.0, 1.3, -1.3)
    for tip in ((-1.5, 2.95, -0.9), (1.35, 3.05, -0.9)):
        m.add(sweep("metal", [base, tip], 0.06, seg=6))
        m.add(sphere("metal", tip, 0.14, seg=8, rings=5))
    m.add(sphere("bezel", (0.0, 1.35, -1.15), 0.4, seg=12, rings=6))
    for x in (-1.7, 1.7):
        m.add(box("bezel", x - 0.3, -2.75, -2.0, x + 0.3, -2.3, -1.6, bevel=0.05))
    return m

@model
def gamepad():
    m = Model("gamepad", "Game Controller", CATS["games"], {
        "body": M((0.80, 0.82, 0.86), 0.45, 200), "dark": M((0.18, 0.19, 0.22), 0.35, 250),
        "b1": M((0.25, 0.78, 0.35), 0.6, 150), "b2": M((0.92, 0.22, 0.22), 0.6, 150),
        "b3": M((0.22, 0.50, 0.95), 0.6, 150), "b4": M((0.98, 0.80, 0.15), 0.6, 150)})
    body = prism("body", rrect(0, 0.35, 4.3, 2.3, 0.95, 4), -2.0, -1.2, bevel=0.3, steps=2)
    for sx in (-1, 1):
        grip = poly_xform(circle(0, 0, 1.0, 14, ry=1.35), sx * 1.75, -0.5, rot=sx * 28)
        body.extend(prism("body", grip, -2.0, -1.2, bevel=0.3, steps=2))
    m.add(body)
    cross_ = [(-0.2, -0.62), (0.2, -0.62), (0.2, -0.2), (0.62, -0.2), (0.62, 0.2), (0.2, 0.2),
              (0.2, 0.62), (-0.2, 0.62), (-0.2, 0.2), (-0.62, 0.2), (-0.62, -0.2), (-0.2, -0.2)]
    m.add(prism("dark", poly_xform(cross_, -1.4, 0.45), -1.3, -1.05, bevel=0.05))
    for (dx, dy, mat) in ((0, -0.45, "b1"), (0.45, 0, "b2"), (-0.45, 0, "b3"), (0, 0.45, "b4")):
        m.add(lathe(mat, [(0.22, -1.3), (0.22, -1.08), (0.16, -1.02), (0.0, -1.02)], 8).move(1.4 + dx, 0.45 + dy, 0))
    stick = [(0.45, -1.3), (0.45, -1.18), (0.33, -1.12), (0.31, -0.98), (0.22, -0.92), (0.0, -0.95)]
    for x in (-0.65, 0.65):
        m.add(lathe("dark", stick, 12).move(x, -0.45, 0))
    for x in (-0.35, 0.35):
        m.add(bar("dark", x - 0.2, 0.47, x + 0.2, 0.63, -1.3, -1.1))
    return m


@model
def joystick():
    m = Model("joystick", "Joystick", CATS["games"], {
        "base": M((0.20, 0.21, 0.25), 0.4, 220), "plate": M((0.36, 0.38, 0.44), 0.4, 220),
        "stick": M((0.70, 0.72, 0.76), 0.7, 100), "ball": M((0.90, 0.14, 0.14), 0.8, 60),
        "fire": M((0.98, 0.78, 0.15), 0.6, 150)})
    m.add(rbox("base", 0, -0.4, 4.6, 3.8, -2.0, -1.25, r=0.9, bevel=0.28, steps=2, seg=4))
    m.add(prism("plate", rrect(0, 0.0, 2.0, 2.0, 0.9, 4), -1.25, -1.13, bottom=False))
    m.add(lathe("base", [(0.75, -1.13), (0.55, -0.85), (0.28, -0.7), (0.0, -0.68)], 14))
    top = (0.55, 0.75, 1.1)
    m.add(sweep("stick", [(0.0, 0.0, -0.8), top], 0.2, seg=10))
    m.add(sphere("ball", top, 0.8, seg=14, rings=9))
    for x in (-1.45, 1.45):
        m.add(lathe("fire", [(0.38, -1.25), (0.38, -1.07), (0.3, -1.0), (0.0, -1.0)], 12).move(x, -1.45, 0))
    return m


def pip_layout(n):
    s = 0.62
    return {1: [(0, 0)], 2: [(-s, -s), (s, s)], 3: [(-s, -s), (0, 0), (s, s)],
            4: [(-s, -s), (s, -s), (-s, s), (s, s)], 5: [(-s, -s), (s, -s), (0, 0), (-s, s), (s, s)],
            6: [(-s, -s), (s, -s), (-s, 0), (s, 0), (-s, s), (s, s)]}[n]


def die(body_mat, pip_mat, half=1.2):
    p = Part()
    p.extend(rbox(body_mat, 0, 0, 2 * half, 2 * half, -half, half, r=0.32, bevel=0.32, steps=2, seg=2))
    # faces: +z 5, -z 2, +x 3, -x 4, +y 6, -y 1 (opposite faces add up to seven)
    for n, rot in ((5, None), (2, ("x", 180)), (3, ("y", 90)), (4, ("y", -90)), (6, ("x", -90)), (1, ("x", 90))):
        for (u, v) in pip_layout(n):
            r = 0.2 if n != 1 else 0.3
            pip = lathe(pip_mat, [(r, half - 0.02), (0.0, half + 0.09)], 6, crease=60)
            pip.move(u, v, 0)
            if rot:
                pip.rotate(*rot)
            p.extend(pip)
    return p


@model
def dice():
    m = Model("dice", "Dice", CATS["games"], {
        "ivory": M((0.92, 0.91, 0.88), 0.5, 180), "red": M((0.82, 0.12, 0.14), 0.6, 150),
        "dot": M((0.08, 0.08, 0.10), 0.4, 200), "wdot": M((0.95, 0.95, 0.96), 0.4, 200)})
    a = die("ivory", "dot", 1.1).rotate("z", 18)
    lo, hi = a.bounds()
    a.move(-1.3, -0.75, -2.0 - lo[2])
    b = die("red", "wdot", 1.1).rotate("x", -32).rotate("y", 24).rotate("z", -12)
    lo, hi = b.bounds()
    b.move(1.35, 0.85, -2.0 - lo[2])
    m.add(a, b)
    return m


@model
def knight():
    m = Model("knight", "Chess", CATS["games"], {
        "ivory": M((0.90, 0.85, 0.72), 0.5, 180), "dark": M((0.20, 0.14, 0.10), 0.4, 200)})
    outline = [(-1.75, -2.6), (1.75, -2.6), (1.75, -2.15), (1.35, -1.95), (1.35, -1.6), (1.2, -1.5),
               (1.4, -0.6), (1.5, 0.4), (1.35, 1.35), (0.95, 2.05), (0.45, 2.45), (0.3, 2.95),
               (0.0, 2.55), (-0.55, 2.25), (-1.15, 1.5), (-1.6, 0.75), (-1.6, 0.35), (-1.35, 0.15),
               (-0.9, 0.3), (-0.5, 0.35), (-0.65, -0.2), (-0.95, -0.85), (-1.15, -1.5), (-1.35, -1.6),
               (-1.35, -1.95), (-1.75, -2.15)]
    m.add(prism("ivory", rrect_like(outline, 0.12, seg=1), -2.0, -0.95, bevel=0.3, steps=3, bottom_bevel=0.1))
    m.add(cylinder("dark", -0.4, 1.45, 0.2, -1.0, -0.85, seg=10, bottom=False))
    m.add(prism("dark", [(-1.45, 0.55), (-1.15, 0.6), (-1.2, 0.8)], -1.05, -0.9, bottom=False))
    m.add(bar("dark", -1.3, -2.05, 1.3, -1.92, -0.98, -0.86))
    return m


def heart(cx, cy, size, n=28, flip=False):
    pts = []
    for i in range(n):
        t = 2 * math.pi * i / n
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        pts.append((cx + x * size / 32.0, cy + (-y if flip else y) * size / 32.0))
    return ccw(dedupe_poly(pts))


@model
def cards():
    m = Model("cards", "Cards", CATS["games"], {
        "card": M((0.93, 0.93, 0.94), 0.25, 300), "red": M((0.86, 0.12, 0.16), 0.5, 180),
        "black": M((0.10, 0.10, 0.12), 0.5, 180), "back": M((0.20, 0.35, 0.75), 0.3, 250)})
    a = Part()
    a.extend(prism("card", rrect(0, 0, 2.8, 3.9, 0.3, 3), -2.0, -1.86, bottom_mat="back"))
    sp = heart(0, 0.2, 1.5, flip=True)
    a.extend(prism("black", sp, -1.86, -1.72, bottom=False))
    a.extend(prism("black", [(-0.35, -0.75), (0.35, -0.75), (0.0, 0.1)], -1.86, -1.72, bottom=False))
    for (x, y, fl) in ((-0.95, 1.45, True), (0.95, -1.45, False)):
        a.extend(prism("black", heart(x, y, 0.45, 16, flip=fl), -1.86, -1.74, bottom=False))
    a.rotate("z", 14).move(-0.85, 0.05, 0)
    m.add(a)
    b = Part()
    b.extend(prism("card", rrect(0, 0, 2.8, 3.9, 0.3, 3), -1.8, -1.66, bottom_mat="back"))
    b.extend(prism("red", heart(0, 0.05, 1.7), -1.66, -1.5, bevel=0.04))
    for (x, y, fl) in ((-0.95, 1.45, False), (0.95, -1.45, True)):
        b.extend(prism("red", heart(x, y, 0.45, 16, flip=fl), -1.66, -1.54, bottom=False))
    b.rotate("z", -10).move(0.85, -0.1, 0)
    m.add(b)
    return m


ARCADE = [
    "...g...g...",
    "....g.g....",
    "..ggggggg..",
    ".ggggggggg.",
    "ggwwgggwwgg",
    "ggwpgggwpgg",
    "ggggggggggg",
    "g.ggmmmgg.g",
    "g.g.....g.g",
    "...gg.gg...",
]


@model
def arcade():
    m = Model("arcade", "Arcade", CATS["games"], {
        "green": M((0.30, 0.85, 0.30), 0.4, 200), "white": M((0.95, 0.96, 0.97), 0.3, 250),
        "pupil": M((0.08, 0.08, 0.12), 0.5, 150), "mouth": M((0.55, 0.10, 0.25), 0.3, 250)})
    names = {"g": "green", "w": "white", "p": "pupil", "m": "mouth"}
    cells = {}
    rows = len(ARCADE)
    for j, row in enumerate(ARCADE):
        for i, ch in enumerate(row):
            if ch == ".":
                continue
            depth = 2 if ch in "gm" else 3
            for k in range(depth):
                mat = names[ch] if k == depth - 1 or ch == "g" else "green"
                cells[(i, rows - 1 - j, k)] = mat
    m.add(voxels(cells, 0.5, origin=(-2.75, -2.5, -2.0)))
    return m


@model
def pencil():
    m = Model("pencil", "Pencil", CATS["office"], {
        "paint": M((0.98, 0.75, 0.12), 0.45, 200), "wood": M((0.90, 0.72, 0.50), 0.15, 400),
        "lead": M((0.15, 0.15, 0.17), 0.5, 150), "metal": M((0.75, 0.77, 0.80), 0.8, 80),
        "rubber": M((0.95, 0.50, 0.55), 0.2, 300)})
    p = Part()
    p.extend(lathe("rubber", [(0.0, -2.95), (0.36, -2.95), (0.42, -2.85), (0.42, -2.4)], 12, crease=50))
    p.extend(lathe("metal", [(0.42, -2.4), (0.47, -2.38), (0.47, -1.85), (0.43, -1.83)], 12, crease=50))
    p.extend(lathe("paint", [(0.43, -1.83), (0.45, -1.83), (0.45, 1.55)], 6, a0=30, a1=390, crease=20))
    p.extend(lathe("wood", [(0.45, 1.55), (0.15, 2.5)], 6, a0=30, a1=390, crease=20))
    p.extend(lathe("lead", [(0.15, 2.5), (0.0, 2.95)], 6, a0=30, a1=390, crease=20))
    p.rotate("y", 90).rotate("z", 38)
    m.add(p)
    return m


SEG7 = {"0": "abcdef", "1": "bc", "2": "abged", "3": "abgcd", "4": "fgbc", "5": "afgcd",
        "6": "afgedc", "7": "abc", "8": "abcdefg", "9": "abcdfg"}


def seg7(mat, text, x0, y0, hgt, z0, z1):
    """Seven-segment digits as raised bars, lower left corner of the first digit at (x0, y0)."""
    p = Part()
    w, t = hgt * 0.5, hgt * 0.12
    for ch in text:
        h = hgt * 0.5
        segs = {"a": (x0, y0 + 2 * h - t, x0 + w, y0 + 2 * h), "g": (x0, y0 + h - t / 2, x0 + w, y0 + h + t / 2),
                "d": (x0, y0, x0 + w, y0 + t), "f": (x0, y0 + h, x0 + t, y0 + 2 * h),
                "b": (x0 + w - t, y0 + h, x0 + w, y0 + 2 * h), "e": (x0, y0, x0 + t, y0 + h),
                "c": (x0 + w - t, y0, x0 + w, y0 + h)}
        for s in SEG7[ch]:
            a = segs[s]
            p.extend(bar(mat, a[0], a[1], a[2], a[3], z0, z1))
        x0 += w + hgt * 0.22
    p.closed = False
    return p


@model
def calculator():
    m = Model("calculator", "Calculator", CATS["office"], {
        "body": M((0.24, 0.26, 0.31), 0.4, 220), "lcd": GLOW((0.62, 0.76, 0.58)),
        "digit": M((0.10, 0.14, 0.10), 0.2, 300), "key": M((0.82, 0.83, 0.86), 0.35, 220),
        "fn": M((0.45, 0.48, 0.55), 0.35, 220), "op": M((0.98, 0.55, 0.15), 0.45, 200)})
    m.add(rbox("body", 0, 0, 3.7, 5.3, -2.0, -1.45, r=0.4, bevel=0.15, steps=2))
    m.add(prism("lcd", rrect(0, 1.85, 3.0, 1.05, 0.12, 2), -1.45, -1.33, bottom=False))
    m.add(seg7("digit", "420", -0.2, 1.52, 0.66, -1.33, -1.21))
    for row in range(5):
        for col in range(4):
            x = -1.2 + col * 0.8
            y = 0.8 - row * 0.7
            mat = "op" if col == 3 else ("fn" if row == 0 else "key")
            m.add(box(mat, x - 0.3, y - 0.25, -1.45, x + 0.3, y + 0.25, -1.25, bevel=0.05, bottom=False))
    return m


@model
def calendar():
    m = Model("calendar", "Calendar", CATS["office"], {
        "page": M((0.92, 0.92, 0.94), 0.15, 400), "red": M((0.86, 0.18, 0.20), 0.4, 220),
        "day": M((0.72, 0.75, 0.80), 0.15, 400), "today": M((0.95, 0.45, 0.20), 0.4, 220),
        "ring": M((0.55, 0.57, 0.62), 0.8, 80), "white": M((0.98, 0.98, 0.99), 0.2, 300)})
    m.add(rbox("page", 0, -0.1, 4.8, 4.8, -2.0, -1.65, r=0.25, bevel=0.06))
    m.add(prism("red", [(x, y) for x, y in rrect(0, 1.7, 4.8, 1.2, 0.25, 3) if y > 1.5] + [(2.4, 1.3), (-2.4, 1.3)],
                -1.65, -1.5, bottom=False))
    m.add(bar("white", -0.9, 1.55, 0.9, 1.85, -1.5, -1.38))
    for row in range(4):
        for col in range(6):
            x = -1.9 + col * 0.76
            y = 0.65 - row * 0.72
            mat = "today" if (row, col) == (2, 3) else "day"
            m.add(bar(mat, x - 0.26, y - 0.24, x + 0.26, y + 0.24, -1.65, -1.52))
    for x in (-1.2, 1.2):
        ring = sweep("ring", arc_path(0, 0, 0.32, -90, 200, 7), 0.09, seg=6)
        ring.rotate("x", 90).rotate("z", 90).move(x, 2.15, -1.55)
        m.add(ring)
    return m


@model
def clock():
    m = Model("clock", "Clock", CATS["office"], {
        "case": M((0.88, 0.20, 0.18), 0.55, 160), "face": M((0.95, 0.95, 0.93), 0.2, 300),
        "mark": M((0.18, 0.18, 0.22), 0.3, 250), "hand": M((0.10, 0.10, 0.12), 0.4, 200),
        "bell": M((0.80, 0.82, 0.86), 0.8, 70)})
    for sx in (-1, 1):
        bell = sphere("bell", (0, 0, 0), 0.78, seg=10, rings=6)
        bell.map(lambda q: (q[0], q[1], q[2] * (0.8 if q[2] > 0 else 0.3)))
        bell.move(sx * 1.35, 1.75, -1.75)
        m.add(bell)
        m.add(box("mark", sx * 1.2 - 0.15, -2.35, -2.0, sx * 1.2 + 0.15, -1.7, -1.7, bevel=0.04).rotate("z", sx * 25, about=(sx * 1.2, -1.9, 0)))
    prof = [(0.0, -2.0), (1.85, -2.0), (2.0, -1.85), (2.0, -1.25), (1.88, -1.05), (1.7, -1.05),
            (1.66, -1.2), (0.0, -1.2)]
    m.add(lathe("case", prof, 24, mats=["case"] * 6 + ["face"], crease=40))
    for k in range(12):
        big = k % 3 == 0
        r0, r1, w = (1.18, 1.5, 0.1) if big else (1.32, 1.5, 0.06)
        mk = prism("mark", rect(r0, -w, r1, w), -1.2, -1.08, bottom=False)
        mk.rotate("z", 90 - 30 * k)
        m.add(mk)
    hour = prism("hand", [(-0.1, -0.18), (0.1, -0.18), (0.06, 0.85), (0.0, 0.95), (-0.06, 0.85)], -1.2, -1.06)
    hour.rotate("z", 60)
    minute = prism("hand", [(-0.07, -0.22), (0.07, -0.22), (0.04, 1.3), (0.0, 1.38), (-0.04, 1.3)], -1.2, -0.98)
    minute.rotate("z", -60)
    m.add(hour, minute)
    m.add(cylinder("case", 0, 0, 0.14, -1.2, -0.9, seg=10))
    return m


@model
def notebook():
    m = Model("notebook", "Notes", CATS["office"], {
        "cover": M((0.20, 0.42, 0.72), 0.35, 250), "page": M((0.95, 0.93, 0.86), 0.1, 400),
        "line": M((0.55, 0.70, 0.90), 0.1, 400), "margin": M((0.92, 0.40, 0.40), 0.1, 400),
        "ink": M((0.16, 0.20, 0.42), 0.2, 300), "wire": M((0.70, 0.72, 0.76), 0.8, 80)})
    m.add(rbox("cover", 0.15, 0, 4.6, 5.5, -2.0, -1.85, r=0.2, bevel=0.04))
    m.add(rbox("page", 0.25, 0, 4.2, 5.2, -1.85, -1.65, r=0.12, bevel=0.03, bottom=False))
    for i in range(9):
        y = 1.8 - i * 0.5
        m.add(bar("line", -1.2, y - 0.04, 2.2, y + 0.04, -1.65, -1.53))
    m.add(bar("margin", -1.45, -2.45, -1.38, 2.45, -1.65, -1.52))
    for i, ln in enumerate((2.2, 2.8, 1.6)):
        y = 1.8 - i * 0.5 + 0.22
        m.add(bar("ink", -1.1, y - 0.1, -1.1 + ln, y + 0.06, -1.53, -1.41))
    for i in range(8):
        y = 2.2 - i * 0.63
        path = [(-2.35, y, -1.9), (-2.35, y, -1.5), (-1.65, y, -1.5), (-1.65, y, -1.75)]
        m.add(sweep("wire", path, 0.07, seg=6, up=(0.0, 1.0, 0.0)))
    return m


def jaw(cx, cy, r, w, rot):
    """Open end of a spanner: a disc with a slot of half-width w opening towards +x, rotated."""
    t0 = math.degrees(math.asin(w / r))
    pts = arc_pts(0, 0, r, t0, 360 - t0, 16)
    pts += [(-0.05, -w)] + arc_pts(-0.05, 0, w, 270, 90, 4, ry=w)[1:-1][::-1][::-1] + [(-0.05, w)]
    return poly_xform(pts, cx, cy, rot=rot)


@model
def tools():
    m = Model("tools", "Tools", CATS["office"], {
        "steel": M((0.72, 0.75, 0.80), 0.8, 90), "grip": M((0.90, 0.20, 0.16), 0.5, 160),
        "grip2": M((0.15, 0.15, 0.17), 0.4, 200)})
    sp = Part()
    sp.extend(prism("steel", rrect(0, 0, 4.0, 0.72, 0.3, 3), -2.0, -1.6, bevel=0.08))
    sp.extend(prism("steel", jaw(2.25, 0, 0.85, 0.33, 12), -2.0, -1.6, bevel=0.08))
    sp.extend(prism("steel", jaw(-2.25, 0, 0.72, 0.27, 168), -2.0, -1.6, bevel=0.08))
    sp.rotate("z", 38)
    m.add(sp)
    sd = Part()
    sd.extend(lathe("grip", [(0.0, -2.6), (0.38, -2.6), (0.5, -2.45), (0.5, -1.15), (0.4, -0.95), (0.2, -0.9)], 10, crease=45))
    sd.extend(lathe("grip2", [(0.51, -2.3), (0.51, -2.1)], 10))
    sd.extend(lathe("steel", [(0.2, -0.9), (0.12, -0.85), (0.12, 2.2), (0.05, 2.55), (0.0, 2.56)], 8, crease=50))
    sd.rotate("y", 90).rotate("z", -40)
    lo, hi = sd.bounds()
    sd.move(0, 0, -1.55 - lo[2])
    m.add(sd)
    return m


@model
def palette():
    m = Model("palette", "Paint", CATS["office"], {
        "wood": M((0.78, 0.56, 0.32), 0.3, 250), "hole": M((0.30, 0.20, 0.12), 0.2, 300),
        "p1": M((0.92, 0.18, 0.18), 0.6, 150), "p2": M((0.98, 0.62, 0.12), 0.6, 150),
        "p3": M((0.98, 0.88, 0.20), 0.6, 150), "p4": M((0.25, 0.75, 0.30), 0.6, 150),
        "p5": M((0.20, 0.45, 0.95), 0.6, 150), "p6": M((0.62, 0.30, 0.85), 0.6, 150),
        "brush": M((0.20, 0.22, 0.30), 0.5, 180), "hair": M((0.20, 0.45, 0.95), 0.3, 250)})
    out = []
    for i in range(36):
        a = 2 * math.pi * i / 36
        r = 1.0 + 0.06 * math.cos(3 * a + 0.5)
        out.append((2.75 * r * math.cos(a), 2.2 * r * math.sin(a)))
    # The thumb notch on the lower left edge: the outline dips around a small circle.
    nc, nr = (-2.2, -1.25), 0.62
    keep = [p for p in out if math.hypot(p[0] - nc[0], p[1] - nc[1]) > nr + 0.05]
    k = max(i for i, p in enumerate(keep) if p[0] < 0 and p[1] > nc[1])
    a0 = math.degrees(math.atan2(keep[k][1] - nc[1], keep[k][0] - nc[0]))
    a1 = math.degrees(math.atan2(keep[k + 1][1] - nc[1], keep[k + 1][0] - nc[0]))
    if a1 > a0:
        a1 -= 360.0
    dent = arc_pts(nc[0], nc[1], nr, a0, a1, 8)[1:-1]
    out = keep[:k + 1] + dent + keep[k + 1:]
    m.add(prism("wood", out, -2.0, -1.7, bevel=0.1, steps=2))
    m.add(cylinder("hole", -0.9, -0.35, 0.38, -1.7, -1.6, seg=14, bottom=False))
    spots = [(-1.5, 0.7, "p1"), (-0.45, 1.35, "p2"), (0.75, 1.45, "p3"), (1.8, 0.85, "p4"), (2.05, -0.3, "p5"), (1.2, -1.2, "p6")]
    for (x, y, mat) in spots:
        blob = lathe(mat, [(0.0, -1.72), (0.5, -1.72), (0.45, -1.55), (0.3, -1.45), (0.0, -1.42)], 10, crease=50)
        m.add(blob.move(x, y, 0))
    br = Part()
    br.extend(lathe("brush", [(0.0, -2.4), (0.15, -2.4), (0.2, -0.3)], 8, crease=50))
    br.extend(lathe("brush", [(0.2, -0.3), (0.22, 0.3)], 8, crease=50))
    br.extend(lathe("hair", [(0.22, 0.3), (0.25, 0.7), (0.12, 1.2), (0.0, 1.35)], 8, crease=50))
    br.rotate("y", 90).rotate("z", 150)
    lo, hi = br.bounds()
    br.move(0.2, -0.2, -1.65 - lo[2])
    m.add(br)
    return m

@model
def terminal():
    m = Model("terminal", "Terminal", CATS["system"], {
        "glass": M((0.10, 0.11, 0.13), 0.5, 180), "title": M((0.38, 0.40, 0.46), 0.35, 220),
        "close": M((0.95, 0.33, 0.30), 0.5, 160), "min": M((0.98, 0.75, 0.20), 0.5, 160),
        "max": M((0.30, 0.80, 0.35), 0.5, 160), "prompt": GLOW((0.30, 0.95, 0.45)),
        "text": GLOW((0.30, 0.55, 0.38))})
    m.add(rbox("glass", 0, 0, 5.4, 4.1, -2.0, -1.55, r=0.3, bevel=0.08))
    m.add(prism("title", [(x, y) for x, y in rrect(0, 1.55, 5.4, 1.0, 0.3, 3) if y > 1.5] + [(2.7, 1.45), (-2.7, 1.45)],
                -1.55, -1.43, bottom=False))
    for i, mat in enumerate(("close", "min", "max")):
        m.add(cylinder(mat, -2.25 + i * 0.5, 1.7, 0.16, -1.43, -1.33, seg=10, bottom=False))
    chevron = [(-2.25, 0.85), (-1.85, 0.85), (-1.2, 0.3), (-1.85, -0.25), (-2.25, -0.25), (-1.6, 0.3)]
    m.add(prism("prompt", chevron, -1.55, -1.4, bottom=False))
    m.add(bar("prompt", -0.9, -0.25, 0.2, -0.05, -1.55, -1.4))
    for i, (x0, x1) in enumerate(((-2.25, 0.9), (-2.25, 1.9), (-2.25, -0.2))):
        y = -0.75 - i * 0.42
        m.add(bar("text", x0, y - 0.16, x1, y, -1.55, -1.43))
    return m


@model
def trash():
    m = Model("trash", "Trash", CATS["system"], {
        "can": M((0.55, 0.60, 0.66), 0.6, 130), "lid": M((0.42, 0.46, 0.52), 0.6, 130)})
    seg = 16
    prof = [(0.0, -2.3), (1.3, -2.3), (1.45, -2.15), (1.7, 1.3), (1.82, 1.45)]
    can = lathe("can", prof, seg, crease=28)

    def flute(p):
        a = math.atan2(p[1], p[0])
        r = math.hypot(p[0], p[1])
        if r < 1e-6 or p[2] < -2.2 or p[2] > 1.35:
            return p
        k = round(a / (2 * math.pi / seg))
        f = 1.0 if k % 2 == 0 else 0.93
        return (p[0] * f, p[1] * f, p[2])

    can.map(flute)
    m.add(can)
    lid = lathe("lid", [(1.9, 1.4), (1.95, 1.5), (1.95, 1.72), (1.8, 1.85), (0.0, 1.9)], 20, crease=40)
    m.add(lid)
    handle = [(-0.6, 0.0, 1.85), (-0.6, 0.0, 2.25), (0.6, 0.0, 2.25), (0.6, 0.0, 1.85)]
    m.add(sweep("lid", handle, 0.13, seg=8, up=(0.0, 1.0, 0.0)))
    for p in m.parts:
        p.rotate("x", -90)
    return m


@model
def lock():
    m = Model("lock", "Lock", CATS["system"], {
        "gold": M((0.96, 0.72, 0.20), 0.65, 130), "steel": M((0.72, 0.75, 0.80), 0.8, 80),
        "hole": M((0.12, 0.08, 0.04), 0.3, 250)})
    path = [(-1.1, -0.3, -1.5)] + arc_path(0, 1.0, 1.1, 180, 0, 14, z=-1.5)[::1] + [(1.1, -0.3, -1.5)]
    m.add(sweep("steel", path, 0.3, seg=10))
    m.add(rbox("gold", 0, -1.05, 4.0, 3.1, -2.0, -1.0, r=0.4, bevel=0.2, steps=2))
    m.add(cylinder("hole", 0, -0.75, 0.36, -1.02, -0.88, seg=14, bottom=False))
    m.add(prism("hole", [(-0.16, -0.8), (0.16, -0.8), (0.26, -1.75), (-0.26, -1.75)], -1.02, -0.88, bottom=False))
    return m


@model
def power():
    m = Model("power", "Power", CATS["system"], {
        "body": M((0.16, 0.17, 0.20), 0.5, 160), "rim": M((0.62, 0.65, 0.70), 0.8, 80),
        "symbol": GLOW((0.25, 0.85, 0.95))})
    prof = [(0.0, -2.0), (2.3, -2.0), (2.45, -1.85), (2.45, -1.45), (2.3, -1.3), (2.1, -1.3),
            (2.0, -1.42), (0.0, -1.42)]
    m.add(lathe("body", prof, 28, mats=["body", "body", "rim", "rim", "rim", "rim", "body"], crease=40))
    arc = arc_path(0, -0.1, 1.25, 125, 415, 20, z=-1.35)
    m.add(sweep("symbol", arc, 0.22, seg=8))
    m.add(sweep("symbol", [(0, 0.25, -1.3), (0, 1.55, -1.3)], 0.24, seg=8))
    return m


@model
def database():
    m = Model("database", "Database", CATS["system"], {
        "disk": M((0.22, 0.48, 0.86), 0.55, 150), "top": M((0.38, 0.62, 0.92), 0.55, 150),
        "gap": M((0.10, 0.22, 0.42), 0.3, 250)})
    r, b = 2.0, 0.18
    prof = [(0.0, 0.0)]
    mats = []
    z = 0.0
    for i in range(3):
        prof += [(r - b, z), (r, z + b), (r, z + 0.95 - b), (r - b, z + 0.95)]
        mats += ["gap" if i else "disk", "disk", "disk", "disk"]
        if i < 2:
            prof += [(r - b - 0.05, z + 1.05)]
            mats += ["gap"]
        z += 1.05
    prof += [(0.0, z - 0.1)]
    mats += ["top"]
    part = lathe("disk", prof, 24, mats=mats[:len(prof) - 1], crease=40)
    part.rotate("x", -38)
    m.add(part)
    return m


@model
def home():
    m = Model("home", "Home", CATS["system"], {
        "wall": M((0.94, 0.87, 0.70), 0.2, 300), "roof": M((0.85, 0.24, 0.17), 0.45, 200),
        "door": M((0.50, 0.30, 0.16), 0.35, 250), "window": GLOW((1.0, 0.82, 0.35)),
        "frame": M((0.98, 0.98, 0.98), 0.3, 250), "brick": M((0.62, 0.30, 0.22), 0.3, 250)})
    m.add(box("brick", 1.05, 1.3, -2.0, 1.65, 2.6, -1.05, bevel=0.05))
    m.add(prism("wall", [(-1.95, -2.5), (1.95, -2.5), (1.95, 0.4), (0.0, 2.1), (-1.95, 0.4)], -2.0, -1.3, bevel=0.06))
    roof = [(-2.75, 0.25), (0.0, 2.8), (2.75, 0.25), (2.35, -0.2), (0.0, 2.0), (-2.35, -0.2)]
    m.add(prism("roof", roof, -1.7, -0.85, bevel=0.12, steps=2))
    m.add(box("door", -0.48, -2.5, -1.45, 0.48, -0.85, -1.12, bevel=0.05))
    m.add(cylinder("window", 0.27, -1.65, 0.07, -1.12, -1.02, seg=6, bottom=False))
    for x in (-1.2, 1.2):
        m.add(box("frame", x - 0.48, -0.75, -1.4, x + 0.48, 0.2, -1.18, bevel=0.04))
        for (qx, qy) in ((-1, -1), (1, -1), (-1, 1), (1, 1)):
            cx, cy = x + qx * 0.2, -0.275 + qy * 0.2
            m.add(bar("window", cx - 0.15, cy - 0.15, cx + 0.15, cy + 0.15, -1.18, -1.06))
    return m


@model
def help_mark():
    m = Model("help", "Help", CATS["system"], {
        "disc": M((0.20, 0.46, 0.90), 0.6, 150), "mark": M((0.96, 0.97, 0.98), 0.4, 200)})
    m.add(cylinder("disc", 0, 0, 2.45, -2.0, -1.45, seg=28, bevel=0.22))
    hook = arc_path(0, 0.75, 0.78, 165, -40, 14, z=-1.25)
    path = hook + [(0.2, 0.05, -1.25), (0.05, -0.2, -1.25), (0.05, -0.55, -1.25)]
    m.add(sweep("mark", path, 0.27, seg=8))
    dot = sphere("mark", (0.05, -1.3, -1.3), 0.32, seg=12, rings=6)
    m.add(dot)
    return m


@model
def star():
    m = Model("star", "Favourites", CATS["system"], {"gold": M((0.99, 0.76, 0.16), 0.75, 110)})
    pts = []
    for i in range(10):
        r = 2.75 if i % 2 == 0 else 1.12
        a = math.radians(90 + 36 * i)
        pts.append((r * math.cos(a), r * math.sin(a)))
    part = prism("gold", pts, -2.0, -1.65, top=False, crease=10)
    apex = (0.0, 0.0, -0.55)
    for i in range(10):
        a, b = pts[i], pts[(i + 1) % 10]
        part.tri("gold", (a[0], a[1], -1.65), (b[0], b[1], -1.65), apex)
    part.closed = True
    m.add(part)
    return m


@model
def page_portal():
    m = Model("page_portal", "Portal", CATS["pages"], {
        "ring": M((0.62, 0.30, 0.92), 0.7, 110), "glow1": GLOW((0.30, 0.75, 0.98)),
        "glow2": GLOW((0.55, 0.35, 0.95)), "base": M((0.20, 0.18, 0.30), 0.4, 200)})
    m.add(sweep("ring", arc_path(0, 0, 2.3, 0, 360, 26, z=-1.55), 0.42, seg=7, closed=True))
    prof = [(2.05, -1.55)]
    mats = []
    n = 8
    for i in range(1, n + 1):
        t = i / n
        prof.append((2.05 * (1 - t), -1.55 - 0.4 * math.sin(t * math.pi * 0.5)))
        mats.append("glow1" if i % 2 else "glow2")
    swirl = lathe("glow1", prof, 20, mats=mats, crease=30)
    # twist every ring a little so the bands spiral in
    swirl.map(lambda p: _twist(p, 40.0))
    m.add(swirl)
    m.add(cylinder("base", 0, 0, 2.3, -2.0, -1.9, seg=20))
    return m


def _twist(p, deg_per_unit):
    r = math.hypot(p[0], p[1])
    a = math.atan2(p[1], p[0]) + math.radians(deg_per_unit) * (2.05 - r)
    return (r * math.cos(a), r * math.sin(a), p[2])


def main(argv):
    out = argv[0] if argv else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "models")
    os.makedirs(out, exist_ok=True)
    bad = 0
    made = set()
    for fn in MODELS:
        m = fn()
        m.place()
        nv, nn, nf = m.write(out)
        made |= {m.base + ".obj", m.base + ".mtl"}
        lo, hi = m.bounds()
        print("%-16s %-20s %-10s %4d tris  x %5.2f..%5.2f  y %5.2f..%5.2f  z %5.2f..%5.2f" % (
            m.base, m.name, m.category, nf, lo[0], hi[0], lo[1], hi[1], lo[2], hi[2]))
        for p in m.problems():
            print("    PROBLEM: " + p)
            bad += 1
    # Files of models that no longer exist would otherwise linger in the catalogue.
    for f in sorted(os.listdir(out)):
        if (f.endswith(".obj") or f.endswith(".mtl")) and f not in made:
            os.remove(os.path.join(out, f))
            print("removed stale " + f)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
