# A first start in an empty home folder makes the documents and page folders and fills the
# page folder from the templates; a later start copies nothing. A first start that cannot
# complete the copy leaves no page folder, so the next one fills it; what interrupted
# copies and killed writes left behind is removed once their process is gone, and only that:
# a folder named like a temporary one that holds a file of the user's is left as it is.
source "$(dirname "$0")/lib.sh"
write_options
pages="$XDG_DOCUMENTS_DIR/Pelmora Pages"
templates=$(ls "$(dirname "$PELMORA")/pages" | sort)
gone=$(sh -c 'echo $$')   # the id of a process that has ended
hex=0123456789abcdef

# A disk that fills up during the first copy: the pages are larger than the file size
# limit (writes past it fail with EFBIG once SIGXFSZ is ignored).
mkdir -p "$XDG_DOCUMENTS_DIR"
(trap '' XFSZ; ulimit -f 3; exec "$PELMORA" --render "$WORK/full.png" --size 640x480) 2>"$WORK/err0" || true
grep -qF "Failed to create page folder..." "$WORK/err0" || fail "no message for the failed copy: $(cat "$WORK/err0")"
[ ! -e "$pages" ] || fail "a half-filled page folder was left: $(ls "$pages" | tr '\n' ' ')"
[ -z "$(ls -A "$XDG_DOCUMENTS_DIR")" ] || fail "the failed copy left: $(ls -A "$XDG_DOCUMENTS_DIR")"

# A copy killed earlier left its temporary folder; another start is still copying.
stale="$XDG_DOCUMENTS_DIR/.Pelmora Pages.$gone-$hex.tmp"
running="$XDG_DOCUMENTS_DIR/.Pelmora Pages.$$-$hex.tmp"
# What it left: whole copies of template pages and the temporary file of the copy it was in.
mkdir -p "$stale" "$running"
cp "$(dirname "$PELMORA")/pages/home.pelm" "$stale/home.pelm"
head -c 100 "$(dirname "$PELMORA")/pages/games.pelm" > "$stale/.games.pelm.$gone-$hex.tmp"
# A folder named like one, beside the pages, holding a file of the user's: never emptied.
users="$XDG_DOCUMENTS_DIR/.Pelmora Pages.$gone-fedcba9876543210.tmp"
mkdir -p "$users"
cp "$(dirname "$PELMORA")/pages/home.pelm" "$users/home.pelm"
echo "the user's" > "$users/notes.txt"

# A desktop that names no applications of its own: the home page is the template's copy.
nothing=(env PATH="$WORK/no-bin" XDG_DATA_DIRS="$WORK/no-share" XDG_CONFIG_DIRS="$WORK/no-etc")
"${nothing[@]}" "$PELMORA" --render "$WORK/first.png" --size 640x480 2>"$WORK/err1" || fail "first start failed"
[ -f "$pages/home.pelm" ] || fail "home.pelm was not copied"
[ "$(ls "$pages" | sort)" = "$templates" ] || fail "page folder differs from the templates"
cmp -s "$pages/home.pelm" "$(dirname "$PELMORA")/pages/home.pelm" || fail "home.pelm differs from its template"
[ -s "$WORK/first.png" ] || fail "no picture"
[ "$(grep -v "^pelmora: $users is left as it is" "$WORK/err1")" = "" ] || fail "unexpected message: $(cat "$WORK/err1")"
grep -qF "pelmora: $users is left as it is" "$WORK/err1" || fail "the folder left alone is not named: $(cat "$WORK/err1")"
[ "$(cat "$users/notes.txt")" = "the user's" ] && [ -f "$users/home.pelm" ] || fail "the user's folder was emptied"
[ ! -e "$stale" ] || fail "the interrupted copy's folder was not removed"
[ -d "$running" ] || fail "a running start's folder was removed"
rm -r "$running"

# Killed writes left temporary files beside the pages and the options.
options="$XDG_DATA_HOME/Pelmora"
leftovers=("$pages/.home.pelm.$gone-$hex.tmp" "$pages/home.pelm.$gone.tmp"
           "$options/.options.xml.$gone-$hex.tmp" "$options/options.xml.$gone.tmp")
kept=("$pages/.games.pelm.$$-$hex.tmp" "$pages/notes.$gone.tmp")
for f in "${leftovers[@]}" "${kept[@]}"; do echo half > "$f"; done
# A folder of the page folder named like a temporary file, holding a file of the user's.
mkdir -p "$pages/.x.$gone-$hex.tmp"
echo "the user's" > "$pages/.x.$gone-$hex.tmp/mine.txt"

# The user deletes a sub-page: the next start must not bring it back.
victim=$(ls "$pages" | grep -v '^home.pelm$' | head -n 1)
rm "$pages/$victim"
"$PELMORA" --render "$WORK/second.png" --size 640x480 2>"$WORK/err2" || fail "second start failed"
grep -qF "pelmora: $pages/.x.$gone-$hex.tmp is left as it is" "$WORK/err2" || fail "the folder left alone is not named: $(cat "$WORK/err2")"
[ "$(cat "$pages/.x.$gone-$hex.tmp/mine.txt")" = "the user's" ] || fail "a user's file in a folder named like a temporary file was removed"
[ ! -e "$pages/$victim" ] || fail "templates copied again on a later start"
for f in "${leftovers[@]}"; do [ ! -e "$f" ] || fail "leftover not removed: $f"; done
for f in "${kept[@]}"; do [ -e "$f" ] || fail "removed a file that is not a leftover of a gone process: $f"; done
# With an application installed, the first start also writes the Applications pages, and
# importing them again from the command line changes nothing.
rm -rf "$pages"
mkdir -p "$XDG_DATA_DIRS/applications"
printf '[Desktop Entry]\nType=Application\nName=Test Editor\nExec=sh %%F\nCategories=Utility;\nIcon=test-editor\n' \
  > "$XDG_DATA_DIRS/applications/test-editor.desktop"
"$PELMORA" --render "$WORK/apps.png" --size 640x480 2>"$WORK/err3" || fail "first start with an application failed"
[ "$(ls "$pages" | grep -v '^applications' | sort)" = "$templates" ] || fail "the templates were not all copied"
[ -f "$pages/applications.pelm" ] && [ -f "$pages/applications-utility.pelm" ] || fail "no Applications pages: $(ls "$pages")"
grep -qF "<page_file>applications.pelm</page_file>" "$pages/home.pelm" || fail "no Applications object on the home page"
grep -qF "<command>test-editor.desktop</command>" "$pages/applications-utility.pelm" || fail "the application has no object"
grep -qF "<model>icon:test-editor</model>" "$pages/applications-utility.pelm" || fail "the application's object is not its icon"
before=$(cd "$pages" && md5sum *)
"$PELMORA" --import-applications "$pages" || fail "--import-applications failed"
[ "$(cd "$pages" && md5sum *)" = "$before" ] || fail "importing again changed the pages"
"$PELMORA" --import-applications "$WORK/no such folder" 2>/dev/null && fail "an import into a missing folder succeeded"
# A new user whose desktop names a web browser: the new home page starts it, and the
# objects whose programs are found nowhere keep their commands.
export HOME=$WORK/home2 XDG_DOCUMENTS_DIR=$WORK/home2/Documents XDG_DATA_HOME=$WORK/data2 XDG_CONFIG_HOME=$WORK/config2
write_options
desk=$WORK/desk
mkdir -p "$desk/bin" "$desk/share/applications" "$XDG_CONFIG_HOME"
printf '#!/bin/sh\nexit 0\n' > "$desk/bin/browser"
chmod +x "$desk/bin/browser"
printf '[Desktop Entry]\nType=Application\nName=Browser\nExec=browser %%u\n' > "$desk/share/applications/browser.desktop"
printf '[Default Applications]\nx-scheme-handler/https=browser.desktop\n' > "$XDG_CONFIG_HOME/mimeapps.list"
env PATH="$desk/bin" XDG_DATA_DIRS="$desk/share" XDG_CONFIG_DIRS="$desk/etc" \
  "$PELMORA" --render "$WORK/desk.png" --size 640x480 2>"$WORK/err3" || fail "first start with a desktop failed"
home2="$XDG_DOCUMENTS_DIR/Pelmora Pages/home.pelm"
grep -qF "<command>$desk/share/applications/browser.desktop</command>" "$home2" ||
  fail "the new home page does not start the desktop's browser"
grep -qF "<command>gnome-text-editor</command>" "$home2" || fail "an object without its program lost its command"
grep -qF "<command>x-www-browser</command>" "$(dirname "$PELMORA")/pages/home.pelm" || fail "the template was changed"
echo "first start: ok"
