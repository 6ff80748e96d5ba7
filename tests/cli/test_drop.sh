# Drag and drop for real: a drag source (tests/tools/drag_source.cpp) drags a text/uri-list
# of a file and a web address onto the launcher's window under Xvfb with openbox, driven by
# xdotool. The drop makes both objects in edit mode as one undo step: kept when the page is
# saved on the way out, both gone after one Ctrl+Z, both back after Ctrl+Y.
source "$(dirname "$0")/lib.sh"
# The dropped file's type and icon come from the machine's MIME database and icon themes.
unset XDG_DATA_DIRS
SOURCE=$(dirname "$PELMORA")/tests/pelmora_drag_source
[ -x "$SOURCE" ] || fail "no drag source at $SOURCE"
command -v xdotool >/dev/null && command -v openbox >/dev/null || fail "needs xdotool and openbox"

# A display of our own with a window manager, whatever display the run has.
exec 5>"$WORK/display"
Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
[ -s "$WORK/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(cat "$WORK/display")
openbox >/dev/null 2>&1 &
wm=$!
cleanup() { kill "$wm" "$xvfb" 2>/dev/null || true; rm -rf "$WORK"; }
trap cleanup EXIT

pages=$WORK/pages
mkdir -p "$pages" "$WORK/files"
write_options "$pages/"
file="$WORK/files/dropped notes.txt"
echo "notes" >"$file"
address="https://www.debian.org/intro/"

# Waits up to 10 s for a visible window named exactly $1; its id in $found.
wait_window() {
  found=
  for _ in $(seq 100); do
    found=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1) || true
    [ -n "$found" ] && return 0
    sleep 0.1
  done
  return 1
}
centre() {  # window -> x y
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "$((X + WIDTH / 2)) $((Y + HEIGHT / 2))"
}

# Starts the launcher on a fresh copy of the home page, drags the file and the address onto
# it, presses the keys given (xdotool key names), then ends it with SIGTERM, which saves.
drop_then() {  # what keys...
  local what=$1; shift
  cp "$(dirname "$PELMORA")/pages/home.pelm" "$pages/home.pelm"
  "$PELMORA" >"$WORK/launcher.log" 2>&1 &
  local launcher=$!
  wait_window Pelmora || fail "$what: the launcher's window did not show"
  local window=$found
  "$SOURCE" "$file" "$address" >"$WORK/source.log" 2>&1 &
  local source=$!
  wait_window "pelmora drag source" || fail "$what: the drag source did not show"
  read -r sx sy <<<"$(centre "$found")"
  read -r tx ty <<<"$(centre "$window")"
  xdotool mousemove "$sx" "$sy"; sleep 0.3
  xdotool mousedown 1; sleep 0.3
  for i in $(seq 1 10); do
    xdotool mousemove $((sx + (tx - sx) * i / 10)) $((sy + (ty - sy) * i / 10)); sleep 0.1
  done
  sleep 0.3
  xdotool mouseup 1
  for _ in $(seq 50); do grep -q . "$WORK/source.log" && break; sleep 0.1; done
  grep -qx dropped "$WORK/source.log" || fail "$what: the launcher did not take the drop: $(cat "$WORK/source.log")"
  sleep 1
  if [ $# -gt 0 ]; then
    xdotool windowactivate --sync "$window" 2>/dev/null || true
    for key in "$@"; do xdotool key "$key"; sleep 0.5; done
  fi
  kill "$source" 2>/dev/null || true
  wait "$source" 2>/dev/null || true
  kill -TERM "$launcher"
  local status=0
  wait "$launcher" || status=$?
  [ "$status" -eq 0 ] || fail "$what: exit status $status: $(cat "$WORK/launcher.log")"
}
count() { grep -c "$1" "$pages/home.pelm" || true; }

drop_then "a drop"
[ "$(count '<name>dropped notes</name>')" -eq 1 ] || fail "the dropped file is not on the page"
[ "$(count '<name>www.debian.org</name>')" -eq 1 ] || fail "the dropped address is not on the page"
grep -qF "<command>\"$file\"</command>" "$pages/home.pelm" || fail "the file's object does not open it"
grep -qF "<command>$address</command>" "$pages/home.pelm" || fail "the address's object does not open it"

drop_then "a drop undone" ctrl+z
[ "$(count '<name>dropped notes</name>')" -eq 0 ] && [ "$(count '<name>www.debian.org</name>')" -eq 0 ] ||
  fail "one Ctrl+Z did not take back the whole drop"
grep -q '<name>Web Browser</name>' "$pages/home.pelm" || fail "the undone page lost its own objects"

drop_then "a drop undone and redone" ctrl+z ctrl+y
[ "$(count '<name>dropped notes</name>')" -eq 1 ] && [ "$(count '<name>www.debian.org</name>')" -eq 1 ] ||
  fail "Ctrl+Y did not bring the drop back"
echo "drop: ok"
