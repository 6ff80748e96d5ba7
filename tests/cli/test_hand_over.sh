# Single instance: a second start hands its page to the first and returns once it is
# open; without a page it only brings the first forward; a message without the right tag
# is ignored; a socket left by a killed instance never blocks a new start; an instance
# that does not answer makes the second start fail with status 1.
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
