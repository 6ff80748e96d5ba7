# The installer download of the "New version available" dialog against a local server that
# sends its installer slowly: Cancel and SIGTERM during the download both stop it and leave
# no partial file in the temporary folder, and SIGTERM still ends the launcher with 0.
source "$(dirname "$0")/lib.sh"
[ -n "${DISPLAY:-}" ] || { echo "update download: needs a display (run under xvfb-run)"; exit 1; }
command -v xdotool >/dev/null && command -v openbox >/dev/null || fail "xdotool and openbox are needed"
pages=$WORK/pages
mkdir -p "$pages" "$WORK/tmp"
chmod 700 "$WORK/tmp"
export TMPDIR=$WORK/tmp
cp "$(dirname "$PELMORA")/pages/home.pelm" "$pages/"
partial=$TMPDIR/pelmora_setup.exe

# A newer version, and an installer of 100 MB sent at 100 KB a second.
cat >"$WORK/server.py" <<'EOF'
import http.server, socketserver, sys, time
class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if self.path == "/current_version.xml":
            body = b"<current_version>9.9.9</current_version>"
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
        elif self.path == "/pelmora_setup.exe":
            self.send_response(200)
            self.send_header("Content-Length", "100000000")
            self.end_headers()
            try:
                for _ in range(100000):
                    self.wfile.write(b"x" * 1000)
                    self.wfile.flush()
                    time.sleep(0.01)
            except OSError:
                pass
        else:
            self.send_error(404)
    def log_message(self, *args):
        pass
socketserver.ThreadingTCPServer.daemon_threads = True
server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), Handler)
with open(sys.argv[1], "w") as f:
    f.write(str(server.server_address[1]))
server.serve_forever()
EOF
python3 "$WORK/server.py" "$WORK/port" &
server=$!
openbox >/dev/null 2>&1 &
wm=$!
trap 'kill $server $wm 2>/dev/null || true; rm -rf "$WORK"' EXIT
for _ in $(seq 50); do [ -s "$WORK/port" ] && break; sleep 0.1; done
[ -s "$WORK/port" ] || fail "the test server did not start"

# Each run declines the offer on its way out, which moves the next offer a day on: the
# options are written afresh before each start.
write_update_options() {
mkdir -p "$XDG_DATA_HOME/Pelmora"
cat >"$XDG_DATA_HOME/Pelmora/options.xml" <<EOF
<?xml version="1.0" encoding="utf-8" ?>
<pelmora_options>
	<pffv>002</pffv>
	<page_folder>$pages</page_folder>
	<splash_screen>0</splash_screen>
	<disable_graphics_card_warning>1</disable_graphics_card_warning>
	<check_for_updates>1</check_for_updates>
	<check_for_updates_next>0</check_for_updates_next>
	<update_server>http://127.0.0.1:$(cat "$WORK/port")</update_server>
	<update_server_name>the test server</update_server_name>
</pelmora_options>
EOF
}

size_of() { stat -c %s "$1" 2>/dev/null || echo -1; }

# Starts the launcher, waits for the offer, accepts it and waits until the installer file
# is growing.
start_download() {  # what
  write_update_options
  "$PELMORA" >"$WORK/run.log" 2>&1 &
  pid=$!
  dialog=$(timeout 20 xdotool search --sync --name "New version available" | head -1) ||
    fail "$1: no offer came: $(cat "$WORK/run.log")"
  xdotool windowactivate --sync "$dialog" >/dev/null 2>&1 || true
  xdotool key --clearmodifiers Return
  for _ in $(seq 100); do [ "$(size_of "$partial")" -gt 0 ] && break; sleep 0.1; done
  [ "$(size_of "$partial")" -gt 0 ] || fail "$1: the download did not start: $(cat "$WORK/run.log")"
}
gone_within_2s() {
  for _ in $(seq 20); do [ -e "$1" ] || return 0; sleep 0.1; done
  return 1
}

# SIGTERM while the installer arrives.
start_download "SIGTERM"
kill -TERM "$pid"
ended_within_5s "$pid" || fail "SIGTERM: still running 5 s after the signal"
[ "$ended" -eq 0 ] || fail "SIGTERM: exit status $ended: $(cat "$WORK/run.log")"
[ ! -e "$partial" ] || fail "SIGTERM: the partial installer ($(size_of "$partial") bytes) was left"

# Cancel (Escape) while the installer arrives: the launcher runs on, the file goes.
start_download "Cancel"
xdotool key --clearmodifiers Escape
gone_within_2s "$partial" || fail "Cancel: the partial installer was left"
sleep 1
[ ! -e "$partial" ] || fail "Cancel: the download went on writing"
kill -0 "$pid" 2>/dev/null || fail "Cancel: the launcher ended: $(cat "$WORK/run.log")"
kill -TERM "$pid"
ended_within_5s "$pid" || fail "Cancel: still running 5 s after SIGTERM"
echo "update download: ok"
