#!/usr/bin/env bash
# CPU per frame of the test window (/t, 800 x 600) drawn by the Windows program under Wine (Direct3D 9 on
# wined3d, on llvmpipe) beside the Linux program (OpenGL on llvmpipe), one after the other on Xvfb screens of
# the same size. For the Windows program: CPU time of its process (every thread, llvmpipe's included) over
# the frames that wined3d's fps channel counts, after a warm-up; for the Linux program: the same through
# bench/app/frameclock.c. The load average is printed with each line.
#
# Usage: bench/windows/measure_test_window.sh [Linux build tree, default build/dev] [seconds, default 20]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
tree=${1:-build/dev}
seconds=${2:-20}
warmup=5
linux=$(cd "$tree" && pwd)/aquarium/aquarium
scr=$root/build/windows/aquarium/aquarium.scr
[ -x "$linux" ] || { echo "build $linux first" >&2; exit 1; }
[ -f "$scr" ] || { echo "build $scr first (bash scripts/windows.sh)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -shared -fPIC -o "$work/frameclock.so" "$root/bench/app/frameclock.c" -ldl
mkdir -p "$work/home"

xvfb-run -a -s "-screen 0 1280x720x24" env XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data" \
  XDG_STATE_HOME="$work/home/state" FRAMECLOCK_OUT="$work/out" LD_PRELOAD="$work/frameclock.so" \
  bash -c 'AQ_START_NS=$(date +%s%N) "$0" /t & pid=$!; sleep "$1"; kill -TERM $pid; wait $pid || true' \
  "$linux" "$seconds"
echo "Linux aquarium /t: $(cat "$work/out") (load $(cut -d' ' -f1-3 /proc/loadavg))"

export WINEPREFIX=$root/build/windows/wine
export WINEDEBUG=-all,+fps
xvfb-run -a -s "-screen 0 1280x720x24" bash -c '
  wine "$0" /t 2> "$2/fps" & sleep 2
  pid=$(pgrep -n -f "aquarium.scr")
  ticks() { awk "{ print \$14 + \$15 }" /proc/$pid/stat; }
  sleep "$3"
  start=$(ticks); lines=$(grep -c "fps" "$2/fps" || true)
  sleep "$1"
  end=$(ticks)
  tail -n +$((lines + 1)) "$2/fps" | grep -o "approx [0-9.]*fps" | awk -v cpu=$(( end - start )) \
    -v hz=$(getconf CLK_TCK) -v s="$1" "{ frames += \$2 + 0 } END {
      printf \"frames %d fps %.2f cpu_s_per_s %.3f cpu_ms_per_frame %.1f\\n\", frames, frames / s,
        cpu / hz / s, cpu / hz * 1000 / frames }"
  kill $pid; wineserver -k' "$scr" "$seconds" "$work" "$warmup" > "$work/wine"
echo "Windows aquarium.scr /t under Wine: $(cat "$work/wine") (load $(cut -d' ' -f1-3 /proc/loadavg))"
