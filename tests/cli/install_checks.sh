# Checks of an installed Pelmora, shared by the install and package tests (sourced after
# lib.sh): check_installed ROOT runs the program from ROOT/bin with ROOT made read-only
# and checks the desktop files there. Needs a display for --render and the window.
BUILD=$(dirname "$PELMORA")
APP_ID=org.pelmora.pelmora
PAGE_TYPE=application/x-pelmora-page
PICTURES=$(dirname "${BASH_SOURCE[0]}")/pictures.py
# Read-only folders cannot be removed by a user: give them back before the clean-up.
trap 'chmod -R u+w "$WORK" 2>/dev/null; rm -rf "$WORK"' EXIT

need_tools() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup installs it)"
  done
}

# Every file below root with its size, mode and modification time, to show nothing was
# written there (root may write into read-only folders, so the mode alone proves nothing).
snapshot() { find "$1" -printf '%p %s %m %T@\n' | sort; }

# A home, data and documents folder of their own for one run of the program.
fresh_user() {  # name [options file]
  export HOME=$WORK/$1 XDG_DATA_HOME=$WORK/$1/data XDG_DOCUMENTS_DIR=$WORK/$1/Documents
  mkdir -p "$XDG_DATA_HOME/Pelmora"
  sed "s|@PAGE_FOLDER@||" "${2:-$FIXTURES/cli/options.xml}" > "$XDG_DATA_HOME/Pelmora/options.xml"
}

check_layout() {  # root
  local root=$1
  [ -f "$root/bin/pelmora" ] && [ ! -L "$root/bin/pelmora" ] && [ -x "$root/bin/pelmora" ] ||
    fail "$root/bin/pelmora is not the program itself"
  for f in share/pelmora/models/page_pelmora.obj share/pelmora/models/page_pelmora.mtl \
           share/pelmora/pages/home.pelm share/applications/$APP_ID.desktop \
           share/metainfo/$APP_ID.metainfo.xml share/mime/packages/$APP_ID.xml \
           share/man/man1/pelmora.1.gz; do
    [ -f "$root/$f" ] || fail "missing $f"
  done
  diff <(ls "$root/share/pelmora/pages") <(ls "$BUILD/pages") >/dev/null || fail "installed pages differ from the templates"
  diff <(ls "$root/share/pelmora/models") <(ls "$BUILD/models") >/dev/null || fail "installed models differ"
  for size in 48 128 256; do
    local icon=$root/share/icons/hicolor/${size}x$size/apps/$APP_ID.png
    [ -f "$icon" ] || fail "missing the $size pixel icon"
    python3 "$PICTURES" icon "$icon" "$size" || fail "the $size pixel icon is not a drawn $size x $size picture"
  done
}

check_desktop_files() {  # root
  local root=$1 entry=$1/share/applications/$APP_ID.desktop
  desktop-file-validate "$entry" || fail "desktop-file-validate refused the desktop entry"
  appstreamcli validate --no-net "$root/share/metainfo/$APP_ID.metainfo.xml" >"$WORK/appstream.log" 2>&1 ||
    fail "appstreamcli refused the metainfo: $(cat "$WORK/appstream.log")"
  grep -qx "Icon=$APP_ID" "$entry" || fail "the entry names another icon"
  grep -qx "MimeType=$PAGE_TYPE;" "$entry" || fail "the entry does not open pages"
  grep -qx "Exec=pelmora %f" "$entry" || fail "the entry does not start the program with the file"
  grep -qx "Actions=show;" "$entry" || fail "the entry offers no launcher action"
  sed -n '/^\[Desktop Action show\]$/,/^\[/p' "$entry" | grep -qx "Exec=pelmora" ||
    fail "the launcher action does not start the program without a page"
  grep -q "<launchable type=\"desktop-id\">$APP_ID.desktop</launchable>" "$root/share/metainfo/$APP_ID.metainfo.xml" ||
    fail "the metainfo names another desktop entry"
  local manual
  manual=$(zcat "$root/share/man/man1/pelmora.1.gz" | sed 's/\\-/-/g')
  for word in --convert-page --model-info --list-models --render --size "EXIT STATUS" FILES options.xml; do
    grep -qF -- "$word" <<<"$manual" || fail "the manual page does not mention $word"
  done
  if command -v man >/dev/null; then
    local warnings
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/share/man/man1/pelmora.1.gz" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "the manual page has faults: $warnings"
  fi
}

# The MIME database built from the installed package: a page by its name, and a page
# renamed without a known extension, are pages; other XML and text are not.
check_page_type() {  # root
  local root=$1 db=$WORK/mime-db files=$WORK/mime-files
  mkdir -p "$db/mime/packages" "$files" "$WORK/mime-home"
  cp /usr/share/mime/packages/freedesktop.org.xml "$root/share/mime/packages/$APP_ID.xml" "$db/mime/packages/"
  update-mime-database "$db/mime" 2>/dev/null || fail "update-mime-database refused the package"
  cp "$root/share/pelmora/pages/home.pelm" "$files/home.pelm"
  cp "$root/share/pelmora/pages/games.pelm" "$files/renamed"
  cp "$root/share/pelmora/pages/games.pelm" "$files/renamed.backup1"
  printf '<?xml version="1.0"?>\n<page>\n<title>not ours</title></page>\n' > "$files/other.xml"
  printf 'page pffv\n' > "$files/notes"
  local cases=("home.pelm $PAGE_TYPE" "renamed $PAGE_TYPE" "renamed.backup1 $PAGE_TYPE"
               "other.xml application/xml" "notes text/plain")
  for c in "${cases[@]}"; do
    set -- $c
    local got
    got=$(XDG_DATA_HOME=$WORK/mime-home XDG_DATA_DIRS=$db gio info -a standard::content-type "$files/$1" |
          sed -n 's/.*standard::content-type: //p')
    [ "$got" = "$2" ] || fail "$1 is taken for '$got', not $2"
  done
  # A file manager opens pages with the program: the entry, whose program is found on the
  # path, is the type's default application.
  mkdir -p "$db/applications"
  cp "$root/share/applications/$APP_ID.desktop" "$db/applications/"
  update-desktop-database "$db/applications" 2>/dev/null || fail "update-desktop-database refused the entry"
  grep -qx "$PAGE_TYPE=$APP_ID.desktop;" "$db/applications/mimeinfo.cache" ||
    fail "the desktop database does not give $PAGE_TYPE to the entry: $(cat "$db/applications/mimeinfo.cache")"
  # gio reads the same database; on a loaded machine it now and then prints nothing at all,
  # so only an answer that names another application counts against the entry.
  local answer
  answer=$(PATH=$root/bin:$PATH XDG_DATA_HOME=$WORK/mime-home XDG_DATA_DIRS=$db gio mime "$PAGE_TYPE" 2>&1)
  if grep -q "^Default application" <<<"$answer"; then
    grep -q "^Default application for .*: $APP_ID.desktop\$" <<<"$answer" ||
      fail "the desktop entry does not open $PAGE_TYPE: $answer"
  fi
}

# The window carries the class the entry names and the built-in icon.
check_window() {  # program entry
  local program=$1 entry=$2 class
  class=$(sed -n 's/^StartupWMClass=//p' "$entry")
  fresh_user window
  "$program" >"$WORK/window.log" 2>&1 &
  local pid=$! id="" icons=""
  # The launcher may make its window twice (a plain one first, then one with multisampling):
  # a window found may be gone the next moment, so every candidate is asked until one answers.
  for _ in $(seq 50); do
    for candidate in $(xwininfo -root -tree | grep -F "(\"$class\" \"$class\")" | awk '{print $1}'); do
      icons=$(xprop -id "$candidate" _NET_WM_ICON 2>/dev/null | grep -o 'Icon ([0-9]* x [0-9]*)' | sort -u | tr '\n' ' ' || true)
      if [ -n "$icons" ]; then
        id=$candidate
        break 2
      fi
    done
    sleep 0.1
  done
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [ -n "$id" ] || fail "no window of class $class: $(cat "$WORK/window.log")"
  # Qt's X11 window hands the window manager the pictures up to 128 pixels.
  for size in 48 128; do
    grep -qF "Icon ($size x $size)" <<<"$icons" || fail "the window icon has no $size pixel picture: $icons"
  done
}

check_installed() {  # root
  local root=$1
  need_tools desktop-file-validate appstreamcli update-mime-database update-desktop-database gio xwininfo xprop
  check_layout "$root"
  check_desktop_files "$root"
  check_page_type "$root"

  # The reference: the build folder's catalogue and picture of the template home page.
  local reference_models
  reference_models=$("$PELMORA" --list-models)
  [ "$(wc -l <<<"$reference_models")" -gt 1 ] || fail "the build folder has no catalogue"
  fresh_user reference
  "$PELMORA" --render "$WORK/reference.png" --size 640x480 2>/dev/null || fail "the build folder's program did not draw"

  chmod -R a-w "$root"
  local before
  before=$(snapshot "$root")
  [ "$("$root/bin/pelmora" --list-models)" = "$reference_models" ] || fail "--list-models did not find the installed catalogue"

  # A first start fills the page folder from the installed templates and draws its home page.
  # The desktop names no applications of its own, so the home page stays the template's copy.
  fresh_user first
  env PATH="$WORK/no-bin" XDG_DATA_DIRS="$WORK/no-share" XDG_CONFIG_DIRS="$WORK/no-etc" \
    "$root/bin/pelmora" --render "$WORK/installed.png" --size 640x480 2>"$WORK/first.log" ||
    fail "the installed program did not draw: $(cat "$WORK/first.log")"
  local pages="$XDG_DOCUMENTS_DIR/Pelmora Pages"
  diff <(ls "$pages") <(ls "$root/share/pelmora/pages") >/dev/null || fail "the page folder was not filled from the templates"
  cmp -s "$pages/home.pelm" "$root/share/pelmora/pages/home.pelm" || fail "home.pelm differs from its template"
  cmp -s "$WORK/installed.png" "$WORK/reference.png" || fail "the installed home page is drawn differently"

  # Mesa's llvmpipe keeps the 25 ms step: a first start on it shows no graphics warning.
  fresh_user fast "$FIXTURES/cli/options_graphics_warning.xml"
  LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe "$root/bin/pelmora" --render "$WORK/fast.png" --size 320x240 \
    2>"$WORK/fast.log" || fail "the start on llvmpipe failed: $(cat "$WORK/fast.log")"
  ! grep -qF "3D accelerated graphics adapter" "$WORK/fast.log" || fail "llvmpipe was taken for a slow renderer"
  [ ! -e "$XDG_DATA_HOME/Pelmora/gcard" ] || fail "a graphics marker was written on llvmpipe"

  # The graphics warning (on Mesa's slow softpipe) leaves its marker beside the options,
  # never beside the program.
  fresh_user warned "$FIXTURES/cli/options_graphics_warning.xml"
  LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=softpipe "$root/bin/pelmora" --render "$WORK/warned.png" --size 320x240 2>"$WORK/warned.log" ||
    fail "the start with the graphics warning failed: $(cat "$WORK/warned.log")"
  grep -qF "3D accelerated graphics adapter" "$WORK/warned.log" || fail "no graphics warning was shown: $(cat "$WORK/warned.log")"
  [ -f "$XDG_DATA_HOME/Pelmora/gcard" ] || fail "the graphics marker is not in the data folder"

  check_window "$root/bin/pelmora" "$root/share/applications/$APP_ID.desktop"
  [ "$(snapshot "$root")" = "$before" ] || fail "something was written below the prefix: $(diff <(echo "$before") <(snapshot "$root"))"
  chmod -R u+w "$root"
}
