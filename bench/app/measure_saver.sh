#!/usr/bin/env bash
# The real aquarium program full screen (/s) with the default content on Xvfb and llvmpipe, beside
# XScreenSaver's atlantis hack in the same run (Debian's xscreensaver-gl-extra: a yardstick for this
# measurement only, never needed by the build or the tests). For the program: time from start to the first
# presented frame, frames per second, CPU seconds (every thread, llvmpipe's included) per wall second and per
# frame, peak resident memory; once at the idle priority it gives itself, once with its threads put back to
# the normal policy (as atlantis runs). The load average is printed with each line.
#
# Usage: bench/app/measure_saver.sh [build tree, default build/rel] [WxH, default 1920x1080] [seconds, 15]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tree=${1:-build/rel}
size=${2:-1920x1080}
seconds=${3:-15}
program=$(cd "$tree" && pwd)/aquarium/aquarium
[ -x "$program" ] || { echo "build $program first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -shared -fPIC -o "$work/frameclock.so" "$here/frameclock.c" -ldl
mkdir -p "$work/home"

run() { # label, then "normal" or "idle"
  xvfb-run -a -s "-screen 0 ${size}x24" env XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data" \
    XDG_STATE_HOME="$work/home/state" FRAMECLOCK_OUT="$work/out" LD_PRELOAD="$work/frameclock.so" \
    bash -c '
      AQ_START_NS=$(date +%s%N) "$0" /s & pid=$!
      end=$((SECONDS + $1))
      while [ $SECONDS -lt $end ]; do
        if [ "$2" = normal ]; then
          for t in /proc/$pid/task/*; do chrt -o -p 0 "${t##*/}" 2>/dev/null || true; done
        fi
        sleep 0.2
      done
      kill -TERM $pid; wait $pid || true' "$program" "$seconds" "$2"
  echo "aquarium /s $size, $1: $(cat "$work/out") (load $(cut -d' ' -f1-3 /proc/loadavg))"
  rm -f "$work/out"
}

run "idle priority (as shipped)" idle
run "normal priority" normal
if [ -x /usr/libexec/xscreensaver/atlantis ]; then
  echo "$(bash "$here/../frame/measure_hack.sh" atlantis "$size" "$seconds") (load $(cut -d' ' -f1-3 /proc/loadavg))"
else
  echo "no atlantis (apt-get install xscreensaver-gl-extra) for the yardstick"
fi
