# Names in six scripts (Latin with accents, Greek, Cyrillic, CJK, Arabic, Hebrew), a mixed
# right-to-left label and a character no font has, drawn by the program at ratios 1.5 and 2:
# each glyph of the ratio-1 picture sits where it sits there, as large and as crisp, in both
# font kinds.
source "$(dirname "$0")/lib.sh"
pages=$WORK/pages
mkdir -p "$pages"
cp "$(dirname "$PELMORA")/pages/home.pelm" "$FIXTURES/cli/text_scripts.pelm" "$pages/"
for kind in texture bitmap; do
  shadows=$([ $kind = texture ] && echo 1 || echo 0)
  write_options "$pages"
  sed -i "s|<check_for_updates>|<text_shadows>$shadows</text_shadows>\n\t<check_for_updates>|" \
    "$XDG_DATA_HOME/Pelmora/options.xml"
  for ratio in 1 1.5 2; do
    screen=$(python3 -c "print('%dx%d' % (1280 * $ratio, 800 * $ratio))")
    QT_SCALE_FACTOR=$ratio xvfb-run -a -s "-screen 0 ${screen}x24" "$PELMORA" --render "$WORK/$kind-$ratio.png" \
      --size 640x400 text_scripts.pelm 2>"$WORK/err" || fail "render $kind at $ratio: $(cat "$WORK/err")"
  done
  for ratio in 1.5 2; do
    python3 "$(dirname "$0")/pictures.py" glyph-regions "$WORK/$kind-1.png" "$WORK/$kind-$ratio.png" $ratio ||
      fail "$kind text in six scripts at ratio $ratio"
  done
done
echo "text scripts: ok"
