# --render draws a page that is not in the repository where it says: the floor in the page
# colour, a missing model as the green cube at its position. --list-models prints the
# catalogue of the models folder beside the program.
source "$(dirname "$0")/lib.sh"
[ -n "${DISPLAY:-}" ] || { echo "render: needs a display (run under xvfb-run)"; exit 1; }
pages=$WORK/pages
mkdir -p "$pages"
cp "$(dirname "$PELMORA")/pages/home.pelm" "$pages/"
write_options "$pages"
cat > "$WORK/orange.pelm" <<'PAGE'
<page>
	<pffv>004</pffv>
	<properties>
		<x_position>0.00</x_position>
		<y_position>0.00</y_position>
		<colour>
			<red>0.25</red>
			<green>0.13</green>
			<blue>0.00</blue>
		</colour>
	</properties>
	<node>
		<type>object</type>
		<name>Lost</name>
		<description></description>
		<x_position>10.00</x_position>
		<y_position>0.00</y_position>
		<model>not_in_the_library.obj</model>
	</node>
</page>
PAGE
"$PELMORA" --render "$WORK/shot.png" --size 640x480 "$WORK/orange.pelm" 2>"$WORK/err" || fail "render failed"
python3 - "$WORK/shot.png" <<'PY' || fail "picture check failed"
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n'
pos, idat, w = 8, b'', 0
while pos < len(data):
    n, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + n]
    if kind == b'IHDR':
        w, h, depth, colour = struct.unpack('>IIBB', body[:10])
        assert (w, h, depth, colour) == (640, 480, 8, 2), (w, h, depth, colour)
    elif kind == b'IDAT':
        idat += body
    pos += 12 + n
raw = zlib.decompress(idat)
stride = w * 3
rows, prev = [], bytearray(stride)
for y in range(480):
    f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - 3] if i >= 3 else 0
        b = prev[i]
        c = prev[i - 3] if i >= 3 else 0
        p = a + b - c
        pr = a if abs(p - a) <= abs(p - b) and abs(p - a) <= abs(p - c) else (b if abs(p - b) <= abs(p - c) else c)
        line[i] = (line[i] + [0, a, b, (a + b) // 2, pr][f]) & 255
    rows.append(line)
    prev = line
px = lambda x, y: tuple(rows[y][x * 3:x * 3 + 3])
r, g, b = px(100, 400)
assert r > g > b and r > 40, ('floor', r, g, b)
# Floor point (10, 0) under a 480-pixel window on a 1080-line screen at zoom 4.
r, g, b = px(491, 240)
assert g > r + 60 and g > b + 60, ('cube', r, g, b)
r, g, b = px(320, 240 - 60)
assert not (g > r + 60), ('nothing at the centre', r, g, b)
PY

# A page that does not load, and a picture that cannot be written: no success reported.
if "$PELMORA" --render "$WORK/none.png" --size 640x480 "$WORK/missing.pelm" 2>"$WORK/err"; then
    fail "render of a missing page reported success"
fi
[ ! -e "$WORK/none.png" ] || fail "render of a missing page wrote a picture"
grep -q "no picture written" "$WORK/err" || fail "render did not say why it wrote nothing"
if "$PELMORA" --render "$WORK/no/such/folder/shot.png" --size 640x480 "$WORK/orange.pelm" 2>"$WORK/err"; then
    fail "render into a missing folder reported success"
fi

# The catalogue of a models folder made for the check, beside a copy of the program.
mkdir -p "$WORK/app/models"
cp "$PELMORA" "$WORK/app/pelmora"
printf '#name:Desk Lamp\n#category:Office\nv 0 0 0\n' > "$WORK/app/models/lamp.obj"
printf 'v 0 0 0\n' > "$WORK/app/models/plain.obj"
printf '#catagory:Office\n#name:Clip\n' > "$WORK/app/models/clip.obj"
"$WORK/app/pelmora" --list-models > "$WORK/list" || fail "list-models failed"
printf '0\tDefault\tAll\t\n1\tClip\tOffice\tclip.obj\n2\tDesk Lamp\tOffice\tlamp.obj\n3\tplain\tMisc\tplain.obj\n' > "$WORK/expected"
diff -u "$WORK/expected" "$WORK/list" >&2 || fail "catalogue differs"
echo "render and catalogue: ok"
