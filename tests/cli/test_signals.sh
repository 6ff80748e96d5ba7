# SIGTERM and SIGINT end the launcher within a few seconds in every state: while a start-up
# message box waits, while a box of a running instance waits, and while opening the home page
# blocks (a FIFO without a writer, where the reader still opens one).
source "$(dirname "$0")/lib.sh"
[ -n "${DISPLAY:-}" ] || { echo "signals: needs a display (run under xvfb-run)"; exit 1; }
pages=$WORK/pages
mkdir -p "$pages"
write_options "$pages"
socket=$XDG_RUNTIME_DIR/pelmora-$(id -u).socket

listening() {
  python3 -c 'import socket,sys; s=socket.socket(socket.AF_UNIX); s.connect(sys.argv[1])' "$socket" 2>/dev/null
}
# Starts the launcher on a home page that shows a box (or blocks), checks it is still
# waiting after a while, sends the signal and expects the normal end.
check_start_up() {  # signal what
  "$PELMORA" >"$WORK/run.log" 2>&1 &
  pid=$!
  sleep 2
  kill -0 "$pid" 2>/dev/null || fail "$2: the launcher ended before the signal: $(cat "$WORK/run.log")"
  kill "-$1" "$pid"
  ended_within_5s "$pid" || fail "$2: still running 5 s after SIG$1"
  [ "$ended" -eq 0 ] || fail "$2: exit status $ended after SIG$1: $(cat "$WORK/run.log")"
  ! listening || fail "$2: the socket still answers"
}

# No home page: "Failed to open page file." waits for OK.
check_start_up TERM "start-up box"
check_start_up INT "start-up box"

# Opening a FIFO blocks until a writer comes (or is refused at once, and a box waits).
mkfifo "$pages/home.pelm"
check_start_up TERM "blocked open"
rm "$pages/home.pelm"

# A running instance that shows "Failed to load page file." for a handed-over page.
cp "$(dirname "$PELMORA")/pages/home.pelm" "$pages/"
"$PELMORA" >"$WORK/first.log" 2>&1 &
first=$!
for _ in $(seq 100); do listening && break; sleep 0.1; done
listening || fail "the instance never listened"
"$PELMORA" "$pages/missing.pelm" >/dev/null 2>&1 &
second=$!
sleep 2
kill -0 "$first" 2>/dev/null || fail "instance box: the instance ended before the signal"
kill -TERM "$first"
ended_within_5s "$first" || fail "instance box: still running 5 s after SIGTERM"
[ "$ended" -eq 0 ] || fail "instance box: exit status $ended: $(cat "$WORK/first.log")"
kill -KILL "$second" 2>/dev/null || true
wait "$second" 2>/dev/null || true
echo "signals: ok"
