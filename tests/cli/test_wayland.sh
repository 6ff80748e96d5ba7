# A Wayland session under a headless weston on a private socket: --render and the GL tests
# draw through Qt's Wayland platform; the launcher, started as in a Wayland desktop session, shows its
# page opaque below Qt's title bar, opens a page handed over by a second start and ends
# with status 0 on SIGTERM. Weston is installed by scripts/setup: when it cannot start,
# the test fails.
source "$(dirname "$0")/lib.sh"
here=$(dirname "$0")
command -v weston >/dev/null || fail "weston is not installed (scripts/setup installs it)"
wl_socket=pelmora-test-wayland
weston_pid= launcher_pid=
stop_all() {
  [ -n "$launcher_pid" ] && kill -KILL "$launcher_pid" 2>/dev/null
  [ -n "$weston_pid" ] && kill -TERM "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null
  rm -rf "$WORK"
}
trap stop_all EXIT
trap 'exit 143' TERM INT HUP   # so the EXIT trap runs when the test is stopped

# lib.sh made XDG_RUNTIME_DIR private (0700); the socket lives there. --debug lets
# weston-screenshooter read the output back.
weston --backend=headless-backend.so --socket="$wl_socket" --width=1920 --height=1080 \
  --use-pixman --idle-time=0 --debug >"$WORK/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 100); do
  [ -S "$XDG_RUNTIME_DIR/$wl_socket" ] && break
  kill -0 "$weston_pid" 2>/dev/null || break
  sleep 0.1
done
[ -S "$XDG_RUNTIME_DIR/$wl_socket" ] || { cat "$WORK/weston.log" >&2; fail "weston did not start"; }
export WAYLAND_DISPLAY=$wl_socket

pages=$WORK/pages
mkdir -p "$pages" "$WORK/shots"
write_options "$pages"
cp "$FIXTURES/cli/lost_cube.pelm" "$pages/home.pelm"
sed 's|<red>0.25</red>|<red>0.00</red>|; s|<green>0.13</green>|<green>0.10</green>|; s|<blue>0.00</blue>|<blue>0.30</blue>|' \
  "$FIXTURES/cli/lost_cube.pelm" > "$WORK/blue.pelm"

# --render through the Wayland platform, with no X display to fall back on.
on_wayland() { env -u DISPLAY QT_QPA_PLATFORM=wayland timeout 30 "$PELMORA" "$@"; }
on_wayland --render "$WORK/shot.png" --size 640x480 "$FIXTURES/cli/lost_cube.pelm" 2>"$WORK/err" \
  || { cat "$WORK/err" >&2; fail "render on Wayland failed"; }
python3 "$here/pictures.py" lost-cube "$WORK/shot.png" || fail "picture drawn on Wayland is wrong"
on_wayland --render "$WORK/blue.png" --size 640x480 "$WORK/blue.pelm" 2>/dev/null || fail "render of the blue page failed"

# The GL tests (drawing read back, a re-created window) on the Wayland platform as well.
gl_tests=$(cd "$(dirname "$PELMORA")" && pwd)/tests/pelmora_gl_tests
[ -x "$gl_tests" ] || fail "no $gl_tests"
(cd "$WORK" && env -u DISPLAY QT_QPA_PLATFORM=wayland timeout 60 "$gl_tests" >"$WORK/gl.log" 2>&1) \
  || { tail -n 40 "$WORK/gl.log" >&2; fail "GL tests failed on Wayland"; }

# Until the compositor's picture shows a title bar above the page of RENDER: 0, or 1 after 10 s.
shows_page() {
  local deadline=$((SECONDS + 10))
  while [ $SECONDS -lt $deadline ]; do
    rm -f "$WORK/shots/"*.png
    (cd "$WORK/shots" && timeout 5 weston-screenshooter >/dev/null 2>&1) || true
    shot=$(ls "$WORK/shots/"*.png 2>/dev/null | head -n 1)
    [ -n "$shot" ] && python3 "$here/pictures.py" title-bar "$shot" "$1" 2>"$WORK/check" && return 0
    sleep 0.5
  done
  cat "$WORK/check" >&2
  return 1
}
listening() {
  python3 -c 'import socket,sys; s=socket.socket(socket.AF_UNIX); s.connect(sys.argv[1])' \
    "$XDG_RUNTIME_DIR/pelmora-$(id -u).socket" 2>/dev/null
}

# The launcher as a Wayland desktop starts it: the session type says Wayland, an X display
# (XWayland's, here Xvfb's when there is one) is there too, and no platform is chosen.
session="env -u QT_QPA_PLATFORM XDG_SESSION_TYPE=wayland"
$session "$PELMORA" >"$WORK/launcher.log" 2>&1 &
launcher_pid=$!
for _ in $(seq 100); do listening && break; sleep 0.1; done
listening || { cat "$WORK/launcher.log" >&2; fail "launcher never listened"; }
shows_page "$WORK/shot.png" || fail "launcher window without title bar or home page"

$session timeout 20 "$PELMORA" "$WORK/blue.pelm" || fail "hand-over of a page failed"
shows_page "$WORK/blue.png" || fail "handed-over page not shown"

kill -TERM "$launcher_pid"
status=0
wait "$launcher_pid" || status=$?
launcher_pid=
[ $status -eq 0 ] || { cat "$WORK/launcher.log" >&2; fail "launcher exit status $status"; }
cmp -s "$FIXTURES/cli/lost_cube.pelm" "$pages/home.pelm" || fail "home page changed"
echo "wayland: ok"
