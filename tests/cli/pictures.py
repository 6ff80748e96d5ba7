# Pixel checks of PNG pictures for the end-to-end tests: a reader for the 8-bit RGB and
# RGBA pictures the program and the compositor write, and the checks shared by tests.
#   python3 pictures.py lost-cube FILE.png      the --render picture of lost_cube.pelm, 640x480
#   python3 pictures.py title-bar SHOT.png RENDER.png   a compositor's screenshot: a title bar
#                                          above the page that RENDER.png shows, drawn opaque
#   python3 pictures.py icon ICON.png SIZE  the program's icon: SIZE square, drawn on a clear ground
#   python3 pictures.py glyph-regions ONE.png OTHER.png RATIO   the light text of ONE (ratio 1)
#                                          drawn in OTHER glyph by glyph where RATIO puts it
import struct
import sys
import zlib


# Returns width, height and px(x, y) -> (r, g, b), and with alpha=True also the alpha
# (255 for a picture without alpha) as a fourth value. Rows are unfiltered when first asked
# for, so a check near the top of a large screenshot decodes only that part.
def read_png(path, alpha=False):
    data = open(path, 'rb').read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
    pos, idat, size = 8, b'', None
    while pos < len(data):
        n, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b'IHDR':
            w, h, depth, colour = struct.unpack('>IIBB', body[:10])
            assert depth == 8 and colour in (2, 6), (depth, colour)
            size = (w, h, 3 if colour == 2 else 4)
        elif kind == b'IDAT':
            idat += body
        pos += 12 + n
    w, h, bpp = size
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows = []

    def unfilter(y):
        prev = rows[y - 1] if y > 0 else bytearray(stride)
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            p = a + b - c
            pr = a if abs(p - a) <= abs(p - b) and abs(p - a) <= abs(p - c) else (b if abs(p - b) <= abs(p - c) else c)
            line[i] = (line[i] + [0, a, b, (a + b) // 2, pr][f]) & 255
        rows.append(line)

    def px(x, y):
        while len(rows) <= y:
            unfilter(len(rows))
        if alpha:
            return tuple(rows[y][x * bpp:x * bpp + 3]) + ((rows[y][x * bpp + 3] if bpp == 4 else 255),)
        return tuple(rows[y][x * bpp:x * bpp + 3])
    return w, h, px


# lost_cube.pelm: an orange floor, and a model that is not in the library drawn as the
# green cube at floor point (10, 0); under a 480-pixel window on a 1080-line screen the
# view is at zoom 4 and the cube stands at (491, 240).
def check_lost_cube(path):
    w, h, px = read_png(path)
    assert (w, h) == (640, 480), (w, h)
    r, g, b = px(100, 400)
    assert r > g > b and r > 40, ('floor', r, g, b)
    r, g, b = px(491, 240)
    assert g > r + 60 and g > b + 60, ('cube', r, g, b)
    r, g, b = px(320, 240 - 60)
    assert not (g > r + 60), ('nothing at the centre', r, g, b)


def near(colour, want, tolerance):
    return all(abs(c - t) <= tolerance for c, t in zip(colour, want))


# A compositor's screenshot with one window on it: down a column through the window, the
# first pixel of the page's floor must have Qt's light title bar above it, and the floor
# must have the colour the program draws (the top-left pixel of its --render picture of the
# same page), not one blended with the desktop behind a see-through window.
def check_title_bar(shot, render):
    floor = read_png(render)[2](5, 5)
    w, h, px = read_png(shot)
    top, run = None, []
    for y in range(h):
        run = [x for x in range(0, w, 8) if near(px(x, y), floor, 12)]
        if len(run) > 10:
            top = y
            break
    assert top is not None, ('no page of colour', floor)
    # A column a little in from the window's left edge, clear of the title in the middle.
    x = run[0] + (run[-1] - run[0]) // 8
    assert near(px(x, top + 10), floor, 12), ('floor colour', px(x, top + 10), floor)
    bar = [y for y in range(max(0, top - 40), top) if min(px(x, y)) > 200]
    assert len(bar) >= 15, ('no title bar above the page at', x, top)


# The icon: the page model drawn on a transparent ground, clear in the corners, opaque
# across a good part of the picture, and in several colours (floor, rim and the objects).
def check_icon(path, size):
    w, h, px = read_png(path, alpha=True)
    assert (w, h) == (size, size), (w, h)
    for x, y in [(0, 0), (w - 1, 0), (0, h - 1), (w - 1, h - 1)]:
        assert px(x, y)[3] == 0, ('corner not clear', x, y, px(x, y))
    opaque = [px(x, y) for y in range(h) for x in range(w) if px(x, y)[3] == 255]
    assert len(opaque) > w * h // 4, ('too little drawn', len(opaque))
    hues = set()
    for r, g, b, a in opaque:
        if max(r, g, b) > 60:
            hues.add(max(range(3), key=lambda i: (r, g, b)[i]))
    assert hues == {0, 1, 2}, ('missing colours', hues)


# The light pixels (text, the symbol of a button) of a picture as a set of (x, y), and the
# grey ones: the edges of strokes blurred by scaling a picture up.
def light_pixels(path):
    w, h, px = read_png(path)
    light, grey = set(), set()
    for y in range(h):
        for x in range(w):
            v = min(px(x, y))
            if v > 170:
                light.add((x, y))
            elif v > 90:
                grey.add((x, y))
    return w, h, light, grey


# Glyph regions: the boxes of the 8-connected groups of light pixels, a group taking in the
# groups above and below it that share its columns (the dot of an i, an accent).
def glyph_boxes(light):
    seen, boxes = set(), []
    for start in sorted(light):
        if start in seen:
            continue
        seen.add(start)
        todo, box = [start], [start[0], start[1], start[0], start[1], 0]
        while todo:
            x, y = todo.pop()
            box = [min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y), box[4] + 1]
            for dy in (-1, 0, 1):
                for dx in (-1, 0, 1):
                    q = (x + dx, y + dy)
                    if q in light and q not in seen:
                        seen.add(q)
                        todo.append(q)
        boxes.append(box)
    merged = True
    while merged:
        merged = False
        for i in range(len(boxes)):
            for j in range(i + 1, len(boxes)):
                a, b = boxes[i], boxes[j]
                columns = min(a[2], b[2]) - max(a[0], b[0]) >= 0
                rows_apart = max(a[1], b[1]) - min(a[3], b[3])
                if columns and rows_apart <= 6:
                    boxes[i] = [min(a[0], b[0]), min(a[1], b[1]), max(a[2], b[2]), max(a[3], b[3]), a[4] + b[4]]
                    del boxes[j]
                    merged = True
                    break
            if merged:
                break
    return boxes


# Every glyph region of the ratio-1 picture, scaled by the ratio, holds about the ratio
# squared times its light pixels in the other picture, centred where the scaled region's
# are; and the other picture has next to no light pixels outside those regions. A glyph
# drawn from the wrong atlas page, at another size or in another place fails its region;
# glyphs made at ratio 1 and scaled up show as many more grey edge pixels than at ratio 1.
def check_glyph_regions(one_path, other_path, ratio):
    w1, h1, one, one_grey = light_pixels(one_path)
    w2, h2, other, other_grey = light_pixels(other_path)
    assert (w2, h2) == (round(w1 * ratio), round(h1 * ratio)), ('picture size', w1, h1, w2, h2)
    boxes = [b for b in glyph_boxes(one) if b[4] >= 3]
    assert len(boxes) >= 60, ('too few glyphs to compare', len(boxes))
    covered, failed, regions = set(), [], []
    for x0, y0, x1, y1, count in boxes:
        margin = 1.0
        left, top = int((x0 - margin) * ratio), int((y0 - margin) * ratio)
        right, bottom = int((x1 + 1 + margin) * ratio + 0.999), int((y1 + 1 + margin) * ratio + 0.999)
        regions.append((left, top, right, bottom))
        inside = [(x, y) for (x, y) in other if left <= x < right and top <= y < bottom]
        covered.update(inside)
        mx1 = sum(x for x, y in one if x0 <= x <= x1 and y0 <= y <= y1) / count + 0.5
        my1 = sum(y for x, y in one if x0 <= x <= x1 and y0 <= y <= y1) / count + 0.5
        scaled = len(inside) / (ratio * ratio)
        if not inside or not 0.55 * count <= scaled <= 1.8 * count + 2:
            failed.append(('light pixels', (x0, y0, x1, y1), count, round(scaled, 1)))
            continue
        mx = (sum(x for x, y in inside) / len(inside) + 0.5) / ratio
        my = (sum(y for x, y in inside) / len(inside) + 0.5) / ratio
        if abs(mx - mx1) > 1.5 or abs(my - my1) > 1.5:
            failed.append(('centre', (x0, y0, x1, y1), (round(mx1, 1), round(my1, 1)), (round(mx, 1), round(my, 1))))
    stray = len(other) - len(covered)
    assert not failed, ('glyph regions that differ', len(failed), 'of', len(boxes), failed[:6])
    assert stray <= len(other) // 50, ('light pixels outside every glyph region', stray, 'of', len(other))

    def grey_share(light, grey, scale):
        grey_inside = {(x, y) for (x, y) in grey
                       if any(l <= x * scale < r and t <= y * scale < b for l, t, r, b in regions)}
        return len(grey_inside) / len(light)
    blur, sharp = grey_share(other, other_grey, 1), grey_share(one, one_grey, ratio)
    assert blur <= 1.5 * sharp + 0.02, ('glyph edges blurred', round(blur, 3), 'at ratio 1', round(sharp, 3))
    return len(boxes)


if __name__ == '__main__':
    kind = sys.argv[1]
    if kind == 'lost-cube':
        check_lost_cube(sys.argv[2])
    elif kind == 'title-bar':
        check_title_bar(sys.argv[2], sys.argv[3])
    elif kind == 'icon':
        check_icon(sys.argv[2], int(sys.argv[3]))
    elif kind == 'glyph-regions':
        check_glyph_regions(sys.argv[2], sys.argv[3], float(sys.argv[4]))
    else:
        sys.exit('unknown check ' + kind)
