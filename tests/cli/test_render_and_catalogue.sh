# --render draws a page from outside the page folder where it says: the floor in the page
# colour, a missing model as the green cube at its position. --list-models prints the
# catalogue of the models folder beside the program.
source "$(dirname "$0")/lib.sh"
[ -n "${DISPLAY:-}" ] || { echo "render: needs a display (run under xvfb-run)"; exit 1; }
pages=$WORK/pages
mkdir -p "$pages"
cp "$(dirname "$PELMORA")/pages/home.pelm" "$pages/"
write_options "$pages"
"$PELMORA" --render "$WORK/shot.png" --size 640x480 "$FIXTURES/cli/lost_cube.pelm" 2>"$WORK/err" || fail "render failed"
python3 "$(dirname "$0")/pictures.py" lost-cube "$WORK/shot.png" || fail "picture check failed"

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
