#!/usr/bin/env bash
# Sets up the machine, builds the aquarium with its default content and starts it in its 800 x 600 test
# window; with no display reachable it renders the aquarium headless to a PNG instead and prints its path.
#   bash scripts/run.sh [SCENE] [OUT.png]     (no display only: SCENE is CoralReef, KelpForest or PlantedTank,
#                                              default the configured one; OUT.png defaults to aquarium.png)
set -euo pipefail

scene=${1:-}
# The program works in its program folder, so the picture's path is made absolute here.
out=$(realpath -m -- "${2:-aquarium.png}")
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=Release -DAQ_TESTS=OFF -DAQ_BENCH=OFF
cmake --build build/run -j "$(nproc)" --target aquarium aq_content
program=build/run/aquarium/aquarium

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$program" /t
fi
args=(--screenshot "$out" --size 1920x1080 --frames 120)
if [ -n "$scene" ]; then
  args+=(--scene "$scene")
fi
"$program" "${args[@]}"
