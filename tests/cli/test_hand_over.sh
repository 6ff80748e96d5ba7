# Single instance: a second start hands its page to the first and returns once it is
# open (status 0), 2 when the page could not be opened or its path does not fit, 1 when no
# instance confirmed within 10 s or it went away before its result; without a page it
# only brings the first forward; it needs no display; a message without the right tag is
# ignored; a socket left by a killed instance never blocks a new start.
source "$(dirname "$0")/lib.sh"
[ -n "${DISPLAY:-}" ] || { echo "hand-over: needs a display (run under xvfb-run)"; exit 1; }
pages=$WORK/pages
mkdir -p "$pages"
cp "$(dirname "$PELMORA")/pages/"*.pelm "$pages/"
write_options "$pages"
socket=$XDG_RUNTIME_DIR/pelmora-$(id -u).socket
sub=$(ls "$pages" | grep -v '^home.pelm$' | head -n 1)

# 0 when something accepts connections on the socket (a stale socket refuses them).
listening() {
  python3 -c 'import socket,sys; s=socket.socket(socket.AF_UNIX); s.connect(sys.argv[1])' "$socket" 2>/dev/null
}
# Starts an instance and waits until it listens on the socket.
start_first() {
  "$PELMORA" >"$WORK/first.log" 2>&1 &
  first=$!
  for _ in $(seq 100); do
    listening && return 0
    sleep 0.1
  done
  fail "first instance never listened"
}
stop_first() {
  kill -TERM "$first"; wait "$first" || fail "first instance exit status $?"
}

start_first
timeout 20 "$PELMORA" "$pages/$sub" || fail "hand-over of a page failed"
timeout 20 "$PELMORA" || fail "bringing the first instance forward failed"
(cd "$pages" && timeout 20 "$PELMORA" "$sub") || fail "hand-over of a page relative to the current folder failed"

# A message with another tag gets no answer and changes nothing.
python3 - "$socket" <<'PY'
import socket, struct, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.connect(sys.argv[1])
s.sendall(struct.pack('<I', 12345) + b'"/nowhere/x.pelm"'.ljust(261, b'\0'))
s.settimeout(3)
try:
    data = s.recv(1)
except socket.timeout:
    data = b''
sys.exit(1 if data else 0)
PY
[ $? -eq 0 ] || fail "a message with the wrong tag was answered"
timeout 20 "$PELMORA" "$pages/home.pelm" || fail "hand-over after a bad message failed"
kill -0 "$first" || fail "first instance died"

# The second start speaks to the instance before the toolkit starts: no display needed.
(unset DISPLAY WAYLAND_DISPLAY; timeout 20 "$PELMORA" "$pages/$sub") || fail "a second start needed a display"

# A path longer than the 260-character field is refused, not cut into another page's name.
long="$pages/$(printf 'p%.0s' $(seq 270)).pelm"
set +e
timeout 20 "$PELMORA" "$long" 2>"$WORK/long.err"
status=$?
set -e
[ $status -eq 2 ] || fail "expected status 2 for a path too long to hand over, got $status"
grep -q "cannot be handed over" "$WORK/long.err" || fail "no reason given: $(cat "$WORK/long.err")"
kill -0 "$first" || fail "first instance died"
stop_first

# A killed instance leaves its socket behind; the next start takes over the name.
start_first
kill -KILL "$first"; wait "$first" 2>/dev/null || true
[ -S "$socket" ] || fail "expected a stale socket"
start_first
timeout 20 "$PELMORA" "$pages/$sub" || fail "hand-over to the new instance failed"
stop_first

# An instance that accepts but never answers: the second start gives up with status 1.
python3 - "$socket" <<'PY' &
import os, socket, sys, time
path = sys.argv[1]
if os.path.exists(path): os.unlink(path)
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.bind(path); s.listen(1)
c, _ = s.accept()
time.sleep(15)
PY
mute=$!
for _ in $(seq 50); do [ -S "$socket" ] && break; sleep 0.1; done
set +e
timeout 30 "$PELMORA" "$pages/$sub" 2>/dev/null
status=$?
set -e
kill "$mute" 2>/dev/null || true
[ $status -eq 1 ] || fail "expected status 1 from an unanswered hand-over, got $status"

# Instances that answer as scripted: receipt then result, or going away in between.
fake_instance() {  # answers (r received, o opened, f failed; empty: close at once)
  rm -f "$socket"
  python3 - "$socket" "$1" <<'PY' &
import os, socket, sys, time
path, answers = sys.argv[1], sys.argv[2]
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.bind(path); s.listen(1)
c, _ = s.accept()
if c.recv(1, socket.MSG_PEEK) == b'':   # the readiness probe: take the next one
    c.close(); c, _ = s.accept()
got = b''
while len(got) < 265:
    part = c.recv(265 - len(got))
    if not part: break
    got += part
for a in answers:
    time.sleep(0.3)
    c.sendall(a.encode())
time.sleep(0.3)
c.close()
PY
  fake=$!
  for _ in $(seq 50); do listening && break; sleep 0.1; done
}
for case in "ro 0" "rf 2" "r 1" "- 1"; do
  set -- $case
  answers=$1; [ "$answers" = - ] && answers=
  fake_instance "$answers"
  set +e
  timeout 20 "$PELMORA" "$pages/$sub" 2>/dev/null
  status=$?
  set -e
  kill "$fake" 2>/dev/null || true; wait "$fake" 2>/dev/null || true
  [ $status -eq $2 ] || fail "answers '$answers': expected status $2, got $status"
done
rm -f "$socket"
echo "hand-over: ok"

# Two starts at the same moment: exactly one becomes the instance, the other hands over.
"$PELMORA" >"$WORK/a.log" 2>&1 & a=$!
"$PELMORA" >"$WORK/b.log" 2>&1 & b=$!
sleep 3
alive=0
kill -0 "$a" 2>/dev/null && alive=$((alive + 1))
kill -0 "$b" 2>/dev/null && alive=$((alive + 1))
[ $alive -eq 1 ] || { kill "$a" "$b" 2>/dev/null; fail "$alive instances run after two starts at once"; }
kill -TERM "$a" "$b" 2>/dev/null || true
wait "$a" 2>/dev/null || true; wait "$b" 2>/dev/null || true
echo "simultaneous starts: ok"
