#!/usr/bin/env bash
# Time from starting the Windows program's settings (aquarium.scr /c) under Wine to its settings dialog on
# the screen, to the preview's device presenting (the first line of wined3d's fps channel), to the first
# preview frame seen on the screen and to the preview seen moving; and the preview's frame rate (wined3d's
# last fps line, about 4 s after the first).
#
# Once the dialog is viewable its area of the screen is captured over and over. After the run, the preview's
# place is found as the box of what changes between two captures a second apart while the preview runs; the
# first frame seen is the first capture in which that box holds a picture (many colours, where the empty
# frame has one), and moving is the first later capture that differs from that one. Each time is taken when
# its capture has been read, so it is an upper bound by one capture interval (printed).
#
# Each run starts the program afresh with one Wine server kept for all runs; the dialog is ended by killing
# the program, so config.cfg is not written.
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
  set -uo pipefail
  scr=$0 runs=$1 work=$2
  ms() { echo $(( ($(date +%s%N) - start) / 1000000 )); }
  # The box of a raw capture as a picture of its own.
  crop() { convert -size "$size" -depth 8 "rgb:$1" -crop "$box" +repage "$1.png"; }
  wineserver -p
  wine cmd /c exit 2>/dev/null
  for run in $(seq "$runs"); do
    rm -f "$work"/*.rgb "$work"/*.png
    start=$(date +%s%N)
    wine "$scr" /c 2> "$work/fps" &
    program=$!
    shown=""; presenting=""; geometry=""; captures=0; at=0
    for _ in $(seq 3000); do
      if [ -z "$shown" ]; then
        info=$(xwininfo -name "Aquarium Settings" 2>/dev/null || true)
        if grep -q IsViewable <<< "$info"; then
          shown=$(ms)
          x=$(awk "/Absolute upper-left X/ {print \$4}" <<< "$info")
          y=$(awk "/Absolute upper-left Y/ {print \$4}" <<< "$info")
          w=$(awk "/Width:/ {print \$2}" <<< "$info")
          h=$(awk "/Height:/ {print \$2}" <<< "$info")
          geometry="${w}x${h}+${x}+${y}" size="${w}x${h}"
        fi
      fi
      if [ -z "$presenting" ] && grep -q "fps" "$work/fps" 2>/dev/null; then
        presenting=$(ms)
      fi
      if [ -n "$geometry" ]; then
        import -window root -depth 8 -crop "$geometry" "$work/capture.rgb"
        at=$(ms)
        mv "$work/capture.rgb" "$work/$(printf %08d "$at").rgb"
        captures=$((captures + 1))
        # Captures go on for 4 s after the device presents: the preview is seen moving well before.
        [ -n "$presenting" ] && [ "$at" -gt $((presenting + 4000)) ] && break
      fi
      [ "$(ms)" -gt 60000 ] && break
    done
    # The preview'\''s box: what changes in a second while the preview runs.
    box=""
    if [ -n "$geometry" ]; then
      import -window root -depth 8 -crop "$geometry" "$work/a.rgb"
      sleep 1
      import -window root -depth 8 -crop "$geometry" "$work/b.rgb"
      box=$(convert -size "$size" -depth 8 "rgb:$work/a.rgb" "rgb:$work/b.rgb" -compose difference -composite \
            -threshold 0 -trim -format "%wx%h%X%Y" info: 2>/dev/null || true)
    fi
    kill "$program" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
    seen=""; moving=""; first=""
    if [ -n "$box" ]; then
      for f in "$work"/[0-9]*.rgb; do
        t=$((10#$(basename "$f" .rgb)))
        crop "$f"
        if [ -z "$first" ]; then
          [ "$(identify -format %k "$f.png")" -gt 64 ] && { first=$f.png; seen=$t; }
        elif [ "$(compare -metric AE "$first" "$f.png" null: 2>&1 || true)" != 0 ]; then
          moving=$t
          break
        fi
      done
    fi
    rate=$(grep "fps:wined3d_cs_exec_present" "$work/fps" | tail -n 1 | sed -n "s/.*approx \([0-9.]*\)fps.*/\1/p")
    interval=$(( captures > 1 ? (at - shown) / (captures - 1) : 0 ))
    echo "run $run: dialog shown ${shown:-never} ms, preview presenting by ${presenting:-never} ms," \
         "first preview frame seen by ${seen:-never} ms, moving by ${moving:-never} ms," \
         "${rate:-no} frames/s" \
         "(preview box ${box:-none} in the dialog, a capture every ${interval} ms)"
  done
  wineserver -k' "$scr" "$runs" "$work"
echo "load $(cut -d" " -f1-3 /proc/loadavg), nproc $(nproc)"
