#!/usr/bin/env bash
# Time from starting the Windows program's settings (aquarium.scr /c) under Wine to its settings dialog on
# the screen, and to the preview's device presenting (wined3d's fps channel reports once a second of
# presents has passed, so that time is an upper bound of the first present by about a second). Each run
# starts the program afresh with one Wine server kept for all runs; the dialog is ended by killing the
# program, so config.cfg is not written.
#
# Usage: bench/windows/measure_settings_dialog.sh [runs, default 5]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
runs=${1:-5}
scr=$root/build/windows/aquarium/aquarium.scr
[ -f "$scr" ] || { echo "build $scr first (bash scripts/windows.sh)" >&2; exit 1; }
export WINEPREFIX=$root/build/windows/wine
export WINEDEBUG=-all,+fps
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
  wineserver -p
  wine cmd /c exit 2>/dev/null
  for run in $(seq "$1"); do
    start=$(date +%s%N)
    wine "$0" /c 2> "$2/fps" &
    program=$!
    shown=""; presenting=""
    for _ in $(seq 1200); do
      now=$(date +%s%N)
      if [ -z "$shown" ] && xwininfo -name "Aquarium Settings" 2>/dev/null | grep -q IsViewable; then
        shown=$(( (now - start) / 1000000 ))
      fi
      if [ -z "$presenting" ] && grep -q "fps" "$2/fps" 2>/dev/null; then
        presenting=$(( (now - start) / 1000000 ))
      fi
      [ -n "$shown" ] && [ -n "$presenting" ] && break
      sleep 0.02
    done
    echo "run $run: dialog shown ${shown:-never} ms, preview presenting by ${presenting:-never} ms"
    kill "$program" 2>/dev/null || true
    wait "$program" || true
  done
  wineserver -k' "$scr" "$runs" "$work"
echo "load $(cut -d" " -f1-3 /proc/loadavg), nproc $(nproc)"
