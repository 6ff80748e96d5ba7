# Peak memory of the four readers stays within about twice the file plus a constant, and
# files beyond the caps (64 MB pages and options, 512 MB models, 16 MB material
# libraries) are refused unread. Measured with the peak-memory tool beside the tests.
source "$(dirname "$0")/lib.sh"
PEAK="$(dirname "$PELMORA")/tests/pelmora_read_peak"
[ -x "$PEAK" ] || fail "no peak-memory tool at $PEAK"

# check KIND FILE SIZE_BYTES RESULT: the read gives RESULT and takes at most
# 2 * SIZE + 16 MB above a child that reads nothing.
check() {
  local kind=$1 file=$2 size=$3 want=$4
  read -r _ peak _ base _ result < <("$PEAK" "$kind" "$file")
  local extra_kb=$((peak - base)) limit_kb=$((2 * size / 1024 + 16384))
  echo "$kind $(basename "$file"): $((size / 1024)) KB file, $extra_kb KB over the baseline, result $result"
  [ "$result" = "$want" ] || fail "$kind $file: result $result, expected $want"
  [ "$extra_kb" -le "$limit_kb" ] || fail "$kind $file: $extra_kb KB for a $((size / 1024)) KB file"
}

python3 - "$WORK" <<'PY'
import os, sys
work = sys.argv[1]
def write(name, text, times):
    with open(os.path.join(work, name), 'w') as f:
        chunk = text * 4096
        for _ in range(times // 4096):
            f.write(chunk)
write('empty_faces.obj', 'f \n', 8 << 20)                      # 24 MB of faces of nothing
with open(os.path.join(work, 'model.obj'), 'w') as f:         # an ordinary model, about 24 MB
    f.write('mtllib model.mtl\nusemtl a\n')
    for i in range(110000):
        f.write('v %.6f %.6f %.6f\nvn 0.000000 0.000000 1.000000\n' % (i * 0.001, i * 0.002, 1.5))
    for i in range(1, 110000 * 1, 1):
        j = i % 109997 + 1
        f.write('f %d//%d %d//%d %d//%d\n' % (j, j, j + 1, j + 1, j + 2, j + 2))
write('model.mtl', 'newmtl a\nKa 0.1 0.1 0.1\nKd 0.5 0.5 0.5\nKs 0.2 0.2 0.2\nNs 100\nillum 2\n\n', 64 << 10)
os.makedirs(os.path.join(work, 'pages'))
with open(os.path.join(work, 'pages', 'big.pelm'), 'w') as f:  # about 24 MB of labels
    f.write('<page>\n<pffv>004</pffv>\n')
    line = '\t\t<!-- ' + 'x' * 200 + ' -->\n'
    for _ in range(110000):
        f.write(line)
    f.write('<node><type>label</type><text>t</text><x_position>1</x_position><y_position>2</y_position></node>\n</page>\n')
os.makedirs(os.path.join(work, 'opts', 'Pelmora'))
with open(os.path.join(work, 'opts', 'Pelmora', 'options.xml'), 'w') as f:
    f.write('<pelmora_options>\n<pffv>002</pffv>\n')
    for _ in range(110000):
        f.write('\t<' + 'o' * 200 + '>1</x>\n')
    f.write('<reflections>0</reflections>\n</pelmora_options>\n')
PY
size() { stat -c %s "$1"; }

check model "$WORK/empty_faces.obj" "$(size "$WORK/empty_faces.obj")" 0
check model "$WORK/model.obj" "$(( $(size "$WORK/model.obj") + $(size "$WORK/model.mtl") ))" 0
check library "$WORK/model.mtl" "$(size "$WORK/model.mtl")" 0
check page "$WORK/pages/big.pelm" "$(size "$WORK/pages/big.pelm")" 0
check options "$WORK/opts" "$(size "$WORK/opts/Pelmora/options.xml")" 0

# Beyond the caps: sparse files, refused without being read (a constant's worth of memory).
truncate -s 1G "$WORK/pages/sparse.pelm"
check page "$WORK/pages/sparse.pelm" 0 1
mkdir -p "$WORK/sparse_opts/Pelmora" && truncate -s 1G "$WORK/sparse_opts/Pelmora/options.xml"
check options "$WORK/sparse_opts" 0 1
truncate -s $((512 * 1024 * 1024 + 1)) "$WORK/sparse.obj"
check model "$WORK/sparse.obj" 0 1
truncate -s $((16 * 1024 * 1024 + 1)) "$WORK/sparse.mtl"
check library "$WORK/sparse.mtl" 0 1
echo "reader memory: ok"
