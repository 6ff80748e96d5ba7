# Single instance under attack and shortage: the socket folder must be a private folder
# of ours (else the launcher runs on its own and says so), a listener of another user gets
# nothing, and running out of descriptors never costs the instance its socket.
source "$(dirname "$0")/lib.sh"
[ -n "${DISPLAY:-}" ] || { echo "instance safety: needs a display (run under xvfb-run)"; exit 1; }
pages=$WORK/pages
mkdir -p "$pages"
cp "$(dirname "$PELMORA")/pages/"*.pelm "$pages/"
write_options "$pages"
sub=$(ls "$pages" | grep -v '^home.pelm$' | head -n 1)
uid=$(id -u)

# 0 when something accepts connections on socket $1.
listening() {
  python3 -c 'import socket,sys; s=socket.socket(socket.AF_UNIX); s.connect(sys.argv[1])' "$1" 2>/dev/null
}
# Starts an instance in the background (extra arguments: its page) with its log in $WORK/first.log.
start_first() {
  "$PELMORA" "$@" >"$WORK/first.log" 2>&1 &
  first=$!
}
wait_listening() {
  for _ in $(seq 100); do listening "$1" && return 0; sleep 0.1; done
  fail "the instance never listened on $1"
}
stop_first() {
  kill -TERM "$first" 2>/dev/null || true
  wait "$first" 2>/dev/null || true
}
# A start that must run on its own: it says so on standard error and keeps running.
expect_alone() {  # what
  start_first "$pages/$sub"
  for _ in $(seq 100); do grep -q "without sharing an instance" "$WORK/first.log" && break; sleep 0.1; done
  grep -q "without sharing an instance" "$WORK/first.log" || { stop_first; fail "$1: no warning: $(cat "$WORK/first.log")"; }
  sleep 0.5
  kill -0 "$first" 2>/dev/null || fail "$1: the launcher did not run on its own"
  stop_first
}

# ---- without XDG_RUNTIME_DIR: a folder of ours under the temporary folder -----------------
(
  unset XDG_RUNTIME_DIR
  export TMPDIR=$WORK/tmp
  mkdir -p "$TMPDIR"
  private=$TMPDIR/pelmora-$uid
  start_first
  wait_listening "$private/pelmora-$uid.socket"
  [ "$(stat -c %a "$private")" = 700 ] || fail "fallback folder has mode $(stat -c %a "$private")"
  [ -f "$private/pelmora-$uid.lock" ] || fail "the lock file is not inside the private folder"
  timeout 20 "$PELMORA" "$pages/$sub" || fail "hand-over through the fallback folder failed"
  stop_first

  chmod 755 "$private"
  expect_alone "fallback folder open to others"
  chmod 700 "$private"
  mv "$private" "$private.real"
  ln -s "$private.real" "$private"
  expect_alone "fallback folder is a link"
  rm "$private"
  mv "$private.real" "$private"
  if [ "$uid" = 0 ]; then
    chown nobody "$private"
    expect_alone "fallback folder of another user"
    chown root "$private"
  else
    echo "instance safety: folder of another user skipped (needs root to give a folder away)"
  fi
)
echo "private folder: ok"

# ---- a listener of another user at our name --------------------------------------------
socket=$XDG_RUNTIME_DIR/pelmora-$uid.socket
if [ "$uid" = 0 ] && id nobody >/dev/null 2>&1; then
  chmod 711 "$WORK"
  chmod 777 "$XDG_RUNTIME_DIR"
  # Prints how many bytes each connection brought.
  setpriv --reuid=nobody --regid=nogroup --clear-groups /usr/bin/python3 - "$socket" >"$WORK/foreign.out" <<'PY' &
import socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.bind(sys.argv[1]); s.listen(8)
while True:
    c, _ = s.accept()
    c.settimeout(2)
    try:
        n = len(c.recv(1000))
    except socket.timeout:
        n = 0
    print(n, flush=True)
    c.close()
PY
  foreign=$!
  for _ in $(seq 50); do [ -S "$socket" ] && break; sleep 0.1; done
  chmod 700 "$XDG_RUNTIME_DIR" "$WORK"
  expect_alone "listener of another user"
  kill "$foreign" 2>/dev/null || true
  wait "$foreign" 2>/dev/null || true
  [ -s "$WORK/foreign.out" ] || fail "the start never asked the other user's listener"
  ! grep -qv '^0$' "$WORK/foreign.out" || fail "the other user's listener received a page: $(cat "$WORK/foreign.out")"
  rm -f "$socket"
  echo "foreign listener: ok"
else
  echo "instance safety: foreign listener skipped (needs root to run a listener as a second user)"
fi

# ---- descriptors run out -------------------------------------------------------------------
# An instance with few descriptors and many more connections held than it can accept.
(ulimit -n 32; exec "$PELMORA" >"$WORK/first.log" 2>&1) &
first=$!
wait_listening "$socket"
python3 - "$socket" "$first" <<'PY' || fail "held connections: $?"
import os, socket, sys, time
path, pid = sys.argv[1], sys.argv[2]
held = []
for _ in range(80):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.setblocking(False)
    try:
        s.connect(path)
        held.append(s)
    except OSError:
        s.close()
time.sleep(2)
fds = len(os.listdir('/proc/%s/fd' % pid))
print('instance descriptors while flooded: %d, connections held: %d' % (fds, len(held)))
sys.exit(0 if fds >= 30 else 3)   # the flood really used up the descriptors
PY
kill -0 "$first" || fail "the instance died when descriptors ran out"
[ -S "$socket" ] || fail "the instance lost its socket when descriptors ran out"
timeout 20 "$PELMORA" "$pages/$sub" || fail "hand-over after descriptors ran out failed"
timeout 20 "$PELMORA" || fail "a plain start after descriptors ran out did not come forward"
[ "$(pgrep -c -x -f "$PELMORA" || true)" -le 1 ] || fail "more than one instance runs"
stop_first
echo "descriptor exhaustion: ok"
