# The display going away while a page has unsaved edits: the X server killed, or the Wayland
# compositor. The launcher ends without a crash, with status 1 and a line saying so; the
# edits are saved to their page, or kept in "NAME (unsaved).pelm" beside the pages when the
# page refuses the write. SIGTERM with a page that refuses the write keeps them the same way.
# The edit: edit mode (Tab) and Ctrl+X on the one object, at the middle of the window.
source "$(dirname "$0")/lib.sh"
command -v xdotool >/dev/null || fail "xdotool is not installed (scripts/setup installs it)"
command -v weston >/dev/null || fail "weston is not installed (scripts/setup installs it)"
pages=$WORK/pages
mkdir -p "$pages"
write_options "$pages"
export XDG_STATE_HOME=$WORK/state
server_pid= launcher_pid=
stop_all() {
  [ -n "$launcher_pid" ] && kill -KILL "$launcher_pid" 2>/dev/null
  [ -n "$server_pid" ] && kill -KILL "$server_pid" 2>/dev/null
  rm -rf "$WORK"
}
trap stop_all EXIT
trap 'exit 143' TERM INT HUP

write_page() {
  cat >"$pages/home.pelm" <<'PAGE'
<page>
<pffv>004</pffv>
<node>
<type>object</type>
<name>Solo</name>
<description></description>
<x_position>0</x_position>
<y_position>0</y_position>
<model></model>
</node>
</page>
PAGE
}

start_x() {
  rm -f "$WORK/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 3>"$WORK/display" >/dev/null 2>&1 &
  server_pid=$!
  for _ in $(seq 50); do [ -s "$WORK/display" ] && break; sleep 0.1; done
  [ -s "$WORK/display" ] || fail "Xvfb did not start"
  export DISPLAY=:$(cat "$WORK/display")
}

# Starts the launcher on its own X server and cuts the object in edit mode.
start_and_edit() {
  start_x
  "$PELMORA" >"$WORK/run.log" 2>&1 &
  launcher_pid=$!
  window=
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name '^Pelmora$' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "no launcher window: $(cat "$WORK/run.log")"
  sleep 1
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
  sleep 0.3
  xdotool key Tab
  sleep 0.3
  xdotool mousemove $((X + WIDTH / 2 + 2)) $((Y + HEIGHT / 2))
  sleep 0.3
  xdotool key ctrl+x
  sleep 0.5
}

# The end after an edit: how the launcher is ended, whether the page refuses the write, and
# where the edit must be found afterwards.
check_end() {  # what end(x|term) read_only(0|1) where(page|copy)
  local what=$1 end=$2 read_only=$3 where=$4
  rm -rf "$pages"/* "$pages"/.[!.]* "$XDG_STATE_HOME"
  write_page
  start_and_edit
  [ "$read_only" = 1 ] && chmod 444 "$pages/home.pelm"
  if [ "$end" = x ]; then kill -KILL "$server_pid"; else kill -TERM "$launcher_pid"; fi
  ended_within_5s "$launcher_pid" || fail "$what: still running 5 s later"
  launcher_pid=
  kill -KILL "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  server_pid=
  [ "$ended" -eq 1 ] || fail "$what: exit status $ended, not 1: $(cat "$WORK/run.log")"
  if [ "$end" = x ]; then
    grep -q "the connection to the display was lost" "$WORK/run.log" || fail "$what: nothing said: $(cat "$WORK/run.log")"
  fi
  local copy="$pages/home (unsaved).pelm"
  if [ "$where" = page ]; then
    ! grep -q "<name>Solo</name>" "$pages/home.pelm" || fail "$what: the edit is not in the page"
    [ ! -e "$copy" ] || fail "$what: a copy was written though the page was saved"
  else
    grep -q "<name>Solo</name>" "$pages/home.pelm" || fail "$what: the refusing page changed"
    [ -f "$copy" ] || fail "$what: no copy: $(ls -a "$pages") $(cat "$WORK/run.log")"
    grep -q "<page>" "$copy" && ! grep -q "<name>Solo</name>" "$copy" || fail "$what: the copy lacks the edit"
    grep -qF "kept in $copy" "$WORK/run.log" || fail "$what: the copy is not named: $(cat "$WORK/run.log")"
  fi
  ! ls -a "$pages" | grep -q '\.tmp$' || fail "$what: a temporary file was left"
}

check_end "X server killed" x 0 page
check_end "X server killed, page read-only" x 1 copy
check_end "SIGTERM, page read-only" term 1 copy

# The Wayland compositor killed: the same clean end.
wl_socket=pelmora-test-display-loss
weston --backend=headless-backend.so --socket="$wl_socket" --width=1280 --height=1024 \
  --use-pixman --idle-time=0 >"$WORK/weston.log" 2>&1 &
server_pid=$!
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/$wl_socket" ] && break; sleep 0.1; done
[ -S "$XDG_RUNTIME_DIR/$wl_socket" ] || { cat "$WORK/weston.log" >&2; fail "weston did not start"; }
write_page
env -u DISPLAY WAYLAND_DISPLAY="$wl_socket" QT_QPA_PLATFORM=wayland "$PELMORA" >"$WORK/run.log" 2>&1 &
launcher_pid=$!
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/pelmora-$(id -u).socket" ] && break; sleep 0.1; done
sleep 1
kill -0 "$launcher_pid" || fail "Wayland: the launcher ended early: $(cat "$WORK/run.log")"
kill -KILL "$server_pid"
ended_within_5s "$launcher_pid" || fail "Wayland: still running 5 s after the compositor went"
launcher_pid=
server_pid=
[ "$ended" -eq 1 ] || fail "Wayland: exit status $ended, not 1: $(cat "$WORK/run.log")"
grep -q "the connection to the display was lost" "$WORK/run.log" || fail "Wayland: nothing said: $(cat "$WORK/run.log")"
grep -q "<name>Solo</name>" "$pages/home.pelm" || fail "Wayland: the page changed without an edit"
echo "display loss: ok"
