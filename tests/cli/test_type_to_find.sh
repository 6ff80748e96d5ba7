#!/usr/bin/env bash
# Type to find under real input: the launcher's window under openbox, driven by xdotool.
# Typing finds, Return starts the match hovered (and counts it in the use file), Down and Up
# move between matches, Backspace takes back a letter, a click ends a find, and Escape ends
# a find while only a second Escape quits.
source "$(dirname "$0")/lib.sh"
[ -n "${DISPLAY:-}" ] || { echo "type to find: needs a display (run under xvfb-run)"; exit 1; }
command -v xdotool >/dev/null && command -v openbox >/dev/null || fail "xdotool and openbox are needed"

pages=$WORK/pages
mkdir -p "$pages" "$WORK/bin"
write_options "$pages/"
ran=$WORK/ran
# Each object's program writes its name into the run log.
for name in firefox files; do
  printf '#!/bin/sh\necho %s >> "%s"\n' "$name" "$ran" > "$WORK/bin/$name"
  chmod +x "$WORK/bin/$name"
done
object() {  # name description x command
  cat <<OBJ
	<node>
		<type>object</type>
		<name>$1</name>
		<description>$2</description>
		<x_position>$3</x_position>
		<y_position>0.00</y_position>
		<model></model>
		<action>
			<type>command</type>
			<owner>0</owner>
			<name>Open</name>
			<command>$4</command>
			<icon></icon>
		</action>
	</node>
OBJ
}
{
  printf '<?xml version="1.0" encoding="utf-8" ?>\n<page>\n\t<pffv>004</pffv>\n'
  printf '\t<properties>\n\t\t<x_position>0.00</x_position>\n\t\t<y_position>0.00</y_position>\n\t</properties>\n'
  object "Firefox" "Web browser" "-6.00" "$WORK/bin/firefox"
  object "Files" "Browse the file system" "12.00" "$WORK/bin/files"
  object "Games" "Play" "-20.00" "/bin/false"
  printf '</page>\n'
} > "$pages/home.pelm"

openbox >/dev/null 2>&1 &
wm=$!
trap 'kill $wm $app 2>/dev/null || true; rm -rf "$WORK"' EXIT
sleep 0.5
"$PELMORA" > "$WORK/out" 2>&1 &
app=$!
window=$(timeout 20 xdotool search --sync --class pelmora | head -1) || fail "no window"
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
sleep 1

# The run log's lines so far, one word each.
runs() { [ -f "$ran" ] && tr '\n' ' ' < "$ran" | sed 's/ $//' || true; }
wait_runs() {  # expected
  for _ in $(seq 50); do [ "$(runs)" = "$1" ] && return 0; sleep 0.1; done
  fail "runs: expected '$1', got '$(runs)'"
}
keys() { xdotool key --clearmodifiers --delay 60 "$@"; sleep 0.4; }
typed() { xdotool type --delay 80 "$1"; sleep 0.4; }

# Typing finds; Return starts the best match (the nearer of two prefixes).
typed "fi"
import -window root "$WORK/finding.png" 2>/dev/null || true
[ -n "${PELMORA_SCREENSHOTS:-}" ] && cp "$WORK/finding.png" "$PELMORA_SCREENSHOTS/type-to-find.png"
keys Return
wait_runs "firefox"
[ -s "$XDG_STATE_HOME/pelmora/use" ] || fail "no use file after a start"
grep -q "$WORK/bin/firefox" "$XDG_STATE_HOME/pelmora/use" || fail "the use file does not name the command"

# Down moves to the next match, Up back. Each start counts: Firefox, used once, now comes
# first, and after Files is started too, Files (used last) does.
typed "f"
keys Down Return
wait_runs "firefox files"
typed "f"
keys Down Up Return
wait_runs "firefox files files"

# Backspace takes back a letter: "fiq" matches nothing, "fi" again both, Files first.
typed "fiq"
keys Return
sleep 0.5
[ "$(runs)" = "firefox files files" ] || fail "a find without matches started something"
keys BackSpace Return
wait_runs "firefox files files files"

# A click on the floor ends the find: Return then starts nothing.
typed "fi"
geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
xdotool mousemove --window "$window" 40 $(( ${geometry#*x} - 40 )) click 1
sleep 0.5
keys Return
sleep 0.5
[ "$(runs)" = "firefox files files files" ] || fail "Return after a click started something"

# Escape ends the find and the launcher stays; a second Escape quits.
typed "fi"
keys Escape
sleep 0.5
kill -0 "$app" 2>/dev/null || fail "the first Escape quit"
keys Escape
ended_within_5s "$app" || fail "the second Escape did not quit"
[ "$ended" = 0 ] || fail "exit status $ended"
echo "type to find: ok"
