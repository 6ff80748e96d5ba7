# At a device pixel ratio of 2 the launcher shows the ratio-1 picture at twice the
# resolution: a 1280 x 800 logical screen (2560 x 1600 at QT_SCALE_FACTOR=2) gives the same
# logical window as a plain 1280 x 800 screen, and the same framing, at twice the pixels.
source "$(dirname "$0")/lib.sh"
pages=$WORK/pages
mkdir -p "$pages"
cp "$(dirname "$PELMORA")/pages/home.pelm" "$pages/"
write_options "$pages"
render() {  # screen scale out [--size WxH]
  local screen=$1 scale=$2 out=$3
  shift 3
  QT_SCALE_FACTOR=$scale xvfb-run -a -s "-screen 0 ${screen}x24" \
    "$PELMORA" --render "$out" "$@" 2>"$WORK/err" || fail "render at $scale: $(cat "$WORK/err")"
}
render 1280x800 1 "$WORK/one.png" --size 640x400
render 2560x1600 2 "$WORK/two.png" --size 640x400
render 1280x800 1 "$WORK/one_window.png"
render 2560x1600 2 "$WORK/two_window.png"
python3 - "$WORK" "$(dirname "$0")" <<'PY' || fail "pictures differ"
import sys
sys.path.insert(0, sys.argv[2])
from pictures import read_png
work = sys.argv[1]
# The window size comes from the logical screen: the same at both ratios.
w1, h1, _ = read_png(work + '/one_window.png')
w2, h2, _ = read_png(work + '/two_window.png')
assert (w1, h1) == (1080, 700), ('ratio 1 window', w1, h1)
assert (w2, h2) == (2 * w1, 2 * h1), ('ratio 2 window', w2, h2)
# --size is logical; the picture has the device size and the same scene.
w1, h1, one = read_png(work + '/one.png')
w2, h2, two = read_png(work + '/two.png')
assert (w1, h1) == (640, 400) and (w2, h2) == (1280, 800), (w1, h1, w2, h2)
# Text is drawn from glyphs made at each resolution, so single pixels of it differ: the
# pictures are compared by 2 x 2 logical blocks, which keeps the framing exact.
def mean(pixels):
    return [sum(p[k] for p in pixels) / len(pixels) for k in range(3)]
far, total, diff_sum, busy = 0, 0, 0, 0
for y in range(2, h1 - 2, 4):
    for x in range(2, w1 - 2, 4):
        a = mean([one(x + dx, y + dy) for dy in (0, 1) for dx in (0, 1)])
        b = mean([two(2 * x + dx, 2 * y + dy) for dy in range(4) for dx in range(4)])
        d = max(abs(a[k] - b[k]) for k in range(3))
        diff_sum += d
        far += d > 40
        total += 1
        busy += max(a) > 60
assert busy > total // 20, ('the picture shows too little to compare', busy, total)
assert far <= total // 25, ('points that differ', far, 'of', total)
assert diff_sum / total < 8, ('mean difference', diff_sum / total)
PY
echo "hidpi: ok"
