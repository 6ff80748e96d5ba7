#!/usr/bin/env bash
# Writes a page folder whose home.pelm holds COUNT library objects (default 255, the most a
# page may hold) in a grid of 15 columns, each with the next model of the models folder and
# one command action: the full page the idle and frame measurements show.
#   tools/measure_make_page.sh OUT_FOLDER [COUNT [MODELS_FOLDER]]
set -euo pipefail
out=${1:?usage: tools/measure_make_page.sh OUT_FOLDER [COUNT [MODELS_FOLDER]]}
count=${2:-255}
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
models=${3:-$root/data/models}
mapfile -t files < <(cd "$models" && ls -- *.obj | sort)
[ ${#files[@]} -gt 0 ] || { echo "no models in $models" >&2; exit 1; }
mkdir -p "$out"
{
  printf '<?xml version="1.0" encoding="utf-8" ?>\n<page>\n\t<pffv>004</pffv>\n'
  printf '\t<properties>\n\t\t<x_position>0.00</x_position>\n\t\t<y_position>0.00</y_position>\n'
  printf '\t\t<colour>\n\t\t\t<red>-1.00</red>\n\t\t\t<green>-1.00</green>\n\t\t\t<blue>-1.00</blue>\n\t\t</colour>\n\t</properties>\n'
  for ((i = 0; i < count; i++)); do
    model=${files[i % ${#files[@]}]}
    printf '\t<node>\n\t\t<type>object</type>\n\t\t<!-- object_id %d -->\n' "$i"
    printf '\t\t<name>Object %d</name>\n\t\t<description>%s</description>\n' "$i" "${model%.obj}"
    printf '\t\t<x_position>%d.00</x_position>\n\t\t<y_position>%d.00</y_position>\n' \
      $((-56 + 8 * (i % 15))) $((40 - 5 * (i / 15)))
    printf '\t\t<model>%s</model>\n' "$model"
    printf '\t\t<action>\n\t\t\t<type>command</type>\n\t\t\t<owner>0</owner>\n\t\t\t<name>Run %d</name>\n' "$i"
    printf '\t\t\t<command>true</command>\n\t\t\t<icon></icon>\n\t\t</action>\n\t</node>\n'
  done
  printf '</page>\n'
} > "$out/home.pelm"
