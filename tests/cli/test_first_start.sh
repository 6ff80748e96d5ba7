# A first start in an empty home folder makes the documents and page folders and fills the
# page folder from the templates; a later start copies nothing.
source "$(dirname "$0")/lib.sh"
write_options
"$PELMORA" --render "$WORK/first.png" --size 640x480 2>"$WORK/err1" || fail "first start failed"
pages="$XDG_DOCUMENTS_DIR/Pelmora Pages"
[ -f "$pages/home.pelm" ] || fail "home.pelm was not copied"
templates=$(ls "$(dirname "$PELMORA")/pages" | sort)
[ "$(ls "$pages" | sort)" = "$templates" ] || fail "page folder differs from the templates"
[ -s "$WORK/first.png" ] || fail "no picture"
! grep -q . "$WORK/err1" || fail "unexpected message: $(cat "$WORK/err1")"
# The user deletes a sub-page: the next start must not bring it back.
victim=$(ls "$pages" | grep -v '^home.pelm$' | head -n 1)
rm "$pages/$victim"
"$PELMORA" --render "$WORK/second.png" --size 640x480 2>/dev/null || fail "second start failed"
[ ! -e "$pages/$victim" ] || fail "templates copied again on a later start"
echo "first start: ok"
