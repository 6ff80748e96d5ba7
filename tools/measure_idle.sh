#!/usr/bin/env bash
# Measures the launcher's CPU use while idle: starts it on a private Xvfb display with the
# home page of PAGE_FOLDER (default: the template pages), lets it settle, then reads its
# CPU time over 10 seconds. Prints percent of one core, the X server's beside it, the
# frames that reached the window meanwhile (when BUILD_DIR has bench/pelmora_start_watch)
# and the cores the run could use (run it under taskset -c 0,1 for two).
#   tools/measure_idle.sh [BUILD_DIR [PAGE_FOLDER]]
# Environment: SETTLE_SECONDS (4), IDLE_SECONDS (10), GOOD_GRAPHICS (1).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$root/tools/measure_common.sh"
build=$(cd "${1:-build}" && pwd)
folder=${2:-}
[ -z "$folder" ] || folder=$(cd "$folder" && pwd)/
settle=${SETTLE_SECONDS:-4}
seconds=${IDLE_SECONDS:-10}

measure_isolate
measure_options "$folder"
[ -n "$folder" ] || measure_user_pages "$build"
measure_xvfb
watch=$build/bench/pelmora_start_watch
if [ -x "$watch" ]; then
  # The stopwatch starts the launcher and counts the frames shown in the measured window.
  "$watch" --timeout 15000 --count $((settle * 1000)) $(((settle + seconds) * 1000)) -- \
    "$build/pelmora" >"$measure_work/watch.txt" 2>"$measure_work/pelmora.log" &
  watcher=$!
  measure_track $watcher
  pid=""
  for ((i = 0; i < 100; i++)); do
    pid=$(pgrep -P $watcher || true)
    [ -z "$pid" ] || break
    measure_run sleep 0.01
  done
  [ -n "$pid" ] || { echo "measure_idle: the launcher did not start" >&2; exit 1; }
else
  watcher=""
  "$build/pelmora" >"$measure_work/pelmora.log" 2>&1 &
  pid=$!
  measure_track $pid
fi
measure_run sleep "$settle"
if ! kill -0 $pid 2>/dev/null; then
  echo "measure_idle: the launcher ended during start-up" >&2
  cat "$measure_work/pelmora.log" >&2
  exit 1
fi
a=$(measure_ticks $pid); xa=$(measure_ticks "$measure_xvfb_pid")
measure_run sleep "$seconds"
b=$(measure_ticks $pid); xb=$(measure_ticks "$measure_xvfb_pid")
hz=$(getconf CLK_TCK)
shown="frames shown: not counted"
if [ -n "$watcher" ]; then
  wait $watcher || true
  measure_untrack $watcher
  read -r _ _ frames <"$measure_work/watch.txt" || true
  shown="frames shown: ${frames:-?}"
fi
awk -v t=$((b - a)) -v x=$((xb - xa)) -v hz="$hz" -v s="$seconds" -v cores="$(measure_cores)" \
  -v page="${folder:-template pages}" -v shown="$shown" \
  'BEGIN {printf "idle CPU: %.1f%% of one core over %d s (Xvfb: %.1f%%, %s), %s, home page of %s\n", t * 100 / hz / s, s, x * 100 / hz / s, shown, cores, page}'
