# A home page that cannot be read ends start-up after its message; too many items names
# the home page. --render then wrote no picture, so it exits 1 and says so.
source "$(dirname "$0")/lib.sh"
pages=$WORK/pages
mkdir -p "$pages"
write_options "$pages"
render_fails() {  # expected-message: --render ends after the message, with no picture
  set +e
  "$PELMORA" --render "$WORK/out.png" --size 640x480 2>"$WORK/err"
  status=$?
  set -e
  [ $status -eq 1 ] || fail "exit status $status for $1"
  grep -qF "$1" "$WORK/err" || fail "expected '$1', got: $(cat "$WORK/err")"
  grep -qF "no picture written" "$WORK/err" || fail "no reason given for $1"
  [ ! -e "$WORK/out.png" ] || fail "a picture was written for $1"
}
check() {  # page-content-file expected-message
  if [ -n "$1" ]; then cp "$1" "$pages/home.pelm"; else rm -f "$pages/home.pelm"; fi
  render_fails "$2"
}
check "" "Failed to open page file."
printf '<page>\n</page>\n' > "$WORK/nopffv.pelm"
check "$WORK/nopffv.pelm" "Failed to load page file.  It does not apear to be a valid Pelmora file."
printf '<page>\n<pffv>9</pffv>\n</page>\n' > "$WORK/newer.pelm"
check "$WORK/newer.pelm" "Failed to load page file.  It apears to be from a newer version of Pelmora."
printf '<page>\n<pffv>004</pffv>\n<node>\n<type>object</type>\n<name>x</name>\n</node>\n</page>\n' > "$WORK/syntax.pelm"
check "$WORK/syntax.pelm" "The page file contains syntax errors and will not be loaded."
{ printf '<page>\n<pffv>004</pffv>\n'
  for i in $(seq 0 255); do
    printf '<node>\n<type>label</type>\n<text>l%d</text>\n<x_position>0</x_position>\n<y_position>0</y_position>\n</node>\n' "$i"
  done
  printf '</page>\n'; } > "$WORK/many.pelm"
check "$WORK/many.pelm" "The Home Page (home.pelm) contains too many items and cannot be loaded."
echo "home page errors: ok"

# An options file without its root element ends start-up with its message.
mkdir -p "$XDG_DATA_HOME/Pelmora"
printf '<pffv>002</pffv>\n' > "$XDG_DATA_HOME/Pelmora/options.xml"
render_fails "options.xml is not valid Pelmora file.  Please correct or remove the file."
# A newer options file is ignored with its message, and the page still opens.
printf '<pelmora_options>\n<pffv>003</pffv>\n</pelmora_options>\n' > "$XDG_DATA_HOME/Pelmora/options.xml"
cp "$FIXTURES/cli/round_trip.pelm" "$pages/home.pelm"
sed -i 's|<page_folder>.*</page_folder>||' "$XDG_DATA_HOME/Pelmora/options.xml"
"$PELMORA" --render "$WORK/out.png" --size 640x480 2>"$WORK/err" || fail "newer options: start failed"
grep -qF "The options.xml apears to be from a newer version of Pelmora." "$WORK/err" || fail "newer options message: $(cat "$WORK/err")"

# ... and the newer file is not overwritten by this run (the graphics warning saves options).
grep -q '<pffv>003</pffv>' "$XDG_DATA_HOME/Pelmora/options.xml" || fail "a newer options file was overwritten"
echo "newer options kept: ok"
