# Text at device pixel ratios 1.25, 1.5 and 2 is the ratio-1 text at that resolution: each
# glyph of a page title, its Home button and floor labels sits where it sits at ratio 1, as
# large and as crisp, in both font kinds: labels in Latin-1, and names in six scripts (Latin
# with accents, Greek, Cyrillic, CJK, Arabic, Hebrew) with a mixed right-to-left label and a
# character no font has. The program starts at the ratio, so fonts made before the window's
# ratio is known (and read at another, or scaled up) fail here.
source "$(dirname "$0")/lib.sh"
pages=$WORK/pages
mkdir -p "$pages"
cp "$(dirname "$PELMORA")/pages/home.pelm" "$FIXTURES/cli/text_ratio.pelm" "$FIXTURES/cli/text_scripts.pelm" "$pages/"
for page in text_ratio text_scripts; do
  for kind in texture bitmap; do
    shadows=$([ $kind = texture ] && echo 1 || echo 0)
    write_options "$pages"
    sed -i "s|<check_for_updates>|<text_shadows>$shadows</text_shadows>\n\t<check_for_updates>|" \
      "$XDG_DATA_HOME/Pelmora/options.xml"
    for ratio in 1 1.25 1.5 2; do
      screen=$(python3 -c "print('%dx%d' % (1280 * $ratio, 800 * $ratio))")
      QT_SCALE_FACTOR=$ratio xvfb-run -a -s "-screen 0 ${screen}x24" "$PELMORA" --render "$WORK/$page-$kind-$ratio.png" \
        --size 640x400 $page.pelm 2>"$WORK/err" || fail "render $page $kind at $ratio: $(cat "$WORK/err")"
    done
    for ratio in 1.25 1.5 2; do
      python3 "$(dirname "$0")/pictures.py" glyph-regions "$WORK/$page-$kind-1.png" "$WORK/$page-$kind-$ratio.png" $ratio ||
        fail "$page: $kind text at ratio $ratio"
    done
  done
done
# The two kinds draw differently: the pictures compared are each kind's own.
cmp -s "$WORK/text_ratio-texture-1.png" "$WORK/text_ratio-bitmap-1.png" && fail "the options chose the same font kind twice"
echo "text pixel ratio: ok"
