# The authors' tools on the real binary: --convert-page results and messages, its write
# failure, --model-info output and failure.
source "$(dirname "$0")/lib.sh"
cd "$WORK"
set +e
"$PELMORA" --convert-page "$FIXTURES/cli/round_trip.pelm" out.pelm 2>err; status=$?
set -e
[ $status -eq 0 ] || fail "convert of a good page: status $status $(cat err)"
cmp -s out.pelm "$FIXTURES/cli/round_trip.pelm" || { diff out.pelm "$FIXTURES/cli/round_trip.pelm" >&2; fail "writer output differs"; }

# Names, descriptions and labels in many scripts at their character limits, a 300-character
# command and icon, a command of 4,096 characters and an over-long one: all written back
# byte for byte.
"$PELMORA" --convert-page "$FIXTURES/cli/long_texts.pelm" long.pelm 2>err || fail "convert of long texts: $(cat err)"
cmp -s long.pelm "$FIXTURES/cli/long_texts.pelm" || fail "long texts were not written back unchanged"

convert_status() {  # input expected-status expected-message
  set +e
  "$PELMORA" --convert-page "$1" out2.pelm 2>err; status=$?
  set -e
  [ $status -eq "$2" ] || fail "$1: status $status, expected $2"
  grep -qF "$3" err || fail "$1: message '$(cat err)'"
}
convert_status missing.pelm 1 "Failed to open page file."
printf '<page>\n<pffv>5</pffv>\n</page>\n' > newer.pelm
convert_status newer.pelm 2 "It apears to be from a newer version of Pelmora."
printf 'hello\n' > text.pelm
convert_status text.pelm 3 "It does not apear to be a valid Pelmora file."

set +e
"$PELMORA" --convert-page "$FIXTURES/cli/round_trip.pelm" no/such/folder/out.pelm 2>err; status=$?
set -e
[ $status -eq 6 ] || fail "unwritable OUT: status $status"

"$PELMORA" --model-info "$FIXTURES/cli/two_materials.obj" > info.txt || fail "model-info failed"
diff -u "$FIXTURES/cli/two_materials.expected" info.txt >&2 || fail "model-info output differs"
set +e
"$PELMORA" --model-info nothing.obj 2>err; status=$?
set -e
[ $status -eq 1 ] && grep -qx "Failed to load model." err || fail "model-info of a missing file"
echo "authors' tools: ok"
