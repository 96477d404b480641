#!/usr/bin/env bash
# Sets up the machine, builds the aquarium with its content and renders a frame of a scene headless to a PNG.
#   bash scripts/run.sh [SCENE] [OUT.png]     (defaults: CoralReef, aquarium.png; scenes: CoralReef,
#                                              KelpForest, PlantedTank)
set -euo pipefail
cd "$(dirname "$0")/.."

scene=${1:-CoralReef}
out=${2:-aquarium.png}

bash scripts/setup.sh
cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=Release -DAQ_TESTS=OFF -DAQ_BENCH=OFF
cmake --build build/run -j "$(nproc)" --target aq_content aq_preview
build/run/bin/aq_preview build/run/aquarium "$scene" "$out" --size 1920x1080 --time 3
echo "run.sh: $scene rendered to $out"
