#!/usr/bin/env bash
# Start-up times of the launcher on a private Xvfb display, warm caches (one unmeasured run
# first), median of RUNS runs (default 10), with the cores the run could use beside each
# figure (run it under taskset -c 0,1 for two):
#   render       `pelmora --render OUT.png` of the home page: wall time of the whole command
#   second start with a first instance running: come forward (no page), hand over a page;
#                wall time of the second process
#   first start  splash screen off: exec to the window mapped and to its first pixels (the
#                home page drawn), from X events (bench/start_watch.cpp)
#   tools/measure_start.sh [BUILD_DIR [render|second|first]...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$root/tools/measure_common.sh"
build=$(cd "${1:-build}" && pwd)
shift || true
parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(render second first)
runs=${RUNS:-10}
watch=$build/bench/pelmora_start_watch
cores=$(measure_cores)
[ -x "$watch" ] || { echo "measure_start: $watch is missing (cmake -DPELMORA_BENCH=ON, target pelmora_start_watch)" >&2; exit 1; }

measure_isolate
measure_options ""
measure_user_pages "$build"
measure_xvfb
pages="$XDG_DOCUMENTS_DIR/Pelmora Pages"
log=$measure_work/pelmora.log

# Runs one command and appends its wall time in milliseconds (to a microsecond) to FILE
# (/dev/null for a run that is not counted). The script ends when the command fails.
time_ms()
{
  local file=$1 a b
  shift
  a=${EPOCHREALTIME//[!0-9]/}
  measure_run timeout 20 "$@" >>"$log" 2>&1 || { echo "measure_start: '$*' failed" >&2; tail -5 "$log" >&2; exit 1; }
  b=${EPOCHREALTIME//[!0-9]/}
  awk -v d=$((b - a)) 'BEGIN {printf "%.1f\n", d / 1000}' >>"$file"
}

# The file that counts run I: the first run warms the caches and is not counted.
counted()
{
  if [ "$1" -eq 0 ]; then echo /dev/null; else echo "$2"; fi
}

# "median M ms (LO-HI, N runs)" of the numbers in a file.
summary()
{
  echo "median $(measure_median <"$1") ms ($(measure_range <"$1"), $(wc -l <"$1") runs)"
}

measure_render()
{
  local times=$measure_work/render.txt i
  : >"$times"
  for ((i = 0; i <= runs; i++)); do
    rm -f "$measure_work/render.png"
    time_ms "$(counted $i "$times")" "$build/pelmora" --render "$measure_work/render.png"
    [ -s "$measure_work/render.png" ] || { echo "measure_start: --render wrote no picture" >&2; exit 1; }
  done
  echo "--render of the home page: $(summary "$times"), $cores"
}

measure_second()
{
  local forward=$measure_work/forward.txt over=$measure_work/over.txt i
  : >"$forward"; : >"$over"
  "$build/pelmora" >>"$log" 2>&1 &
  local first=$!
  measure_track $first
  local socket="$XDG_RUNTIME_DIR/pelmora-$(id -u).socket"
  for ((i = 0; i < 200; i++)); do
    [ -S "$socket" ] && break
    measure_run sleep 0.05
  done
  [ -S "$socket" ] || { echo "measure_start: the first instance made no socket" >&2; exit 1; }
  measure_run sleep 2   # into its main loop, home page drawn
  for ((i = 0; i <= runs; i++)); do
    time_ms "$(counted $i "$forward")" "$build/pelmora"
    time_ms "$(counted $i "$over")" "$build/pelmora" "$pages/games.pelm"
    # A second start returns once the page is read; the page turns in after that, and a
    # hand-over arriving meanwhile waits for it: each run starts when the turns are over.
    measure_run sleep 1
    time_ms /dev/null "$build/pelmora" "$pages/home.pelm"   # back home for the next run
    measure_run sleep 1
  done
  kill -0 $first 2>/dev/null || { echo "measure_start: the first instance ended" >&2; exit 1; }
  kill $first; wait $first 2>/dev/null || true
  measure_untrack $first
  echo "second start, come forward: $(summary "$forward"), $cores"
  echo "second start, hand over a page: $(summary "$over"), $cores"
}

measure_first()
{
  local mapped=$measure_work/mapped.txt drawn=$measure_work/drawn.txt i
  : >"$mapped"; : >"$drawn"
  for ((i = 0; i <= runs; i++)); do
    measure_run "$watch" --timeout 15000 -- "$build/pelmora" >"$measure_work/watch.txt" 2>>"$log" || true
    read -r m d <"$measure_work/watch.txt"
    [ "$m" != "-1" ] || { echo "measure_start: the window was never mapped" >&2; tail -5 "$log" >&2; exit 1; }
    [ $i -eq 0 ] && continue
    echo "$m" >>"$mapped"
    [ "$d" = "-1.0" ] || echo "$d" >>"$drawn"
  done
  echo "first start, splash screen off, exec to window mapped: $(summary "$mapped"), $cores"
  echo "first start, splash screen off, exec to home page drawn: $(summary "$drawn"), $cores"
}

for part in "${parts[@]}"; do
  case $part in
    render) measure_render ;;
    second) measure_second ;;
    first) measure_first ;;
    *) echo "measure_start: unknown part $part (render, second, first)" >&2; exit 2 ;;
  esac
done
