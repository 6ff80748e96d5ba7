#!/usr/bin/env bash
# Measures the launcher's CPU use while idle: starts it under Xvfb with the home page,
# lets it settle, then reads its CPU time over 10 seconds. Prints percent of one core.
#   tools/measure_idle.sh [BUILD_DIR [PAGE_FOLDER]]
set -euo pipefail
build=${1:-build}
folder=${2:-}
work=$(mktemp -d)
trap 'kill $pid 2>/dev/null || true; rm -rf "$work"' EXIT
export HOME=$work XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run XDG_DOCUMENTS_DIR=$work/Documents
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME/Pelmora" && chmod 700 "$XDG_RUNTIME_DIR"
printf '<pelmora_options>\n<pffv>002</pffv>\n<page_folder>%s</page_folder>\n<splash_screen>0</splash_screen>\n<disable_graphics_card_warning>1</disable_graphics_card_warning>\n<check_for_updates>0</check_for_updates>\n<good_graphics_card>%s</good_graphics_card>\n</pelmora_options>\n' "$folder" "${GOOD_GRAPHICS:-1}" \
  > "$XDG_DATA_HOME/Pelmora/options.xml"
xvfb-run -a -s "-screen 0 1920x1080x24" "$build/pelmora" &
sleep 4
pid=$(pgrep -n -f "$build/pelmora$" || pgrep -n pelmora)
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
a=$(ticks); sleep 10; b=$(ticks)
echo "idle CPU: $(( (b - a) * 100 / hz / 10 )).$(( ((b - a) * 1000 / hz / 10) % 10 ))% of one core over 10 s"
