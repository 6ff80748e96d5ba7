# Shared by the tools/measure_*.sh scripts (sourced, not run): a private set of user
# folders in a temporary folder, a private Xvfb display, the options file, the core count
# and medians. Everything started through measure_track is ended on every exit path.

measure_pids=()
measure_work=""

measure_cleanup()
{
  local pid i
  # Newest first: the launchers before the display they are shown on.
  for ((i = ${#measure_pids[@]} - 1; i >= 0; i--)); do
    kill "${measure_pids[i]}" 2>/dev/null || true
  done
  for pid in "${measure_pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  measure_pids=()
  [ -n "$measure_work" ] && rm -rf "$measure_work"
  measure_work=""
}

# Remembers a process so that it is ended when the script ends, however it ends.
measure_track()
{
  measure_pids+=("$1")
}

# Forgets a process once it has been waited for, so that its number, free again, is
# never signalled.
measure_untrack()
{
  local kept=() pid
  for pid in "${measure_pids[@]}"; do
    [ "$pid" = "$1" ] || kept+=("$pid")
  done
  measure_pids=("${kept[@]}")
}

# Runs a command in the background, tracked, and waits for it; returns its status.
measure_run()
{
  local pid status=0
  "$@" &
  pid=$!
  measure_track $pid
  wait $pid || status=$?
  measure_untrack $pid
  return $status
}

# The cores this process may run on (taskset narrows them), and those of the machine.
measure_cores()
{
  echo "$(nproc) of $(nproc --all) cores"
}

# Points HOME and every XDG folder into a fresh temporary folder, so a measurement never
# meets the user's own launcher, options or pages. Installs the exit trap.
measure_isolate()
{
  measure_work=$(mktemp -d "${TMPDIR:-/tmp}/pelmora_measure_XXXXXX")
  trap measure_cleanup EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  export HOME=$measure_work/home
  export XDG_DATA_HOME=$measure_work/data
  export XDG_CACHE_HOME=$measure_work/cache
  export XDG_CONFIG_HOME=$measure_work/config
  export XDG_DOCUMENTS_DIR=$measure_work/Documents
  export XDG_RUNTIME_DIR=$measure_work/run
  mkdir -p "$HOME" "$XDG_DATA_HOME/Pelmora" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME" \
    "$XDG_DOCUMENTS_DIR" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
}

# Writes options.xml: PAGE_FOLDER (empty: the documents folder), no splash screen, no
# graphics warning, no update check.
measure_options()
{
  printf '<pelmora_options>\n<pffv>002</pffv>\n<page_folder>%s</page_folder>\n<splash_screen>0</splash_screen>\n<disable_graphics_card_warning>1</disable_graphics_card_warning>\n<check_for_updates>0</check_for_updates>\n<good_graphics_card>%s</good_graphics_card>\n</pelmora_options>\n' \
    "$1" "${GOOD_GRAPHICS:-1}" > "$XDG_DATA_HOME/Pelmora/options.xml"
}

# The page folder a returning user has: the template pages in <documents>/Pelmora Pages.
measure_user_pages()
{
  local build=$1
  mkdir -p "$XDG_DOCUMENTS_DIR/Pelmora Pages"
  cp "$build"/pages/*.pelm "$XDG_DOCUMENTS_DIR/Pelmora Pages/"
}

# Starts a private Xvfb (1920 x 1080 x 24) and points DISPLAY at it.
measure_xvfb()
{
  local fifo=$measure_work/displayfd
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fifo" 2>"$measure_work/xvfb.log" &
  measure_track $!
  measure_xvfb_pid=$!
  local number
  if ! read -r -t 10 number <"$fifo"; then
    echo "measure: Xvfb did not start" >&2
    cat "$measure_work/xvfb.log" >&2
    exit 1
  fi
  export DISPLAY=:$number
}

# CPU time (user + system) of a process so far, in clock ticks.
measure_ticks()
{
  awk '{print $14 + $15}' "/proc/$1/stat"
}

# The median of the numbers on standard input, one a line.
measure_median()
{
  sort -g | awk '{v[NR] = $1} END {if (NR == 0) print "n/a"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

# The smallest and largest of the numbers on standard input.
measure_range()
{
  sort -g | awk 'NR == 1 {lo = $1} {hi = $1} END {print lo "-" hi}'
}

