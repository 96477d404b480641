#!/usr/bin/env bash
# The real settings mode (`aquarium /c`) with the default content on Xvfb and llvmpipe: the time from the
# program's start to its dialog on the screen, to the first preview frame there and to a preview that moves
# (frame 1038 changing, watched through the X server by settings_preview_watch), then the process's CPU
# seconds (every thread, llvmpipe's included) per wall second while the preview runs. Once at the idle
# priority the program gives itself, once with its threads put back to the normal policy. The program runs in
# a program folder of its own (the build's content linked in), so the build's settings stay as they are.
#
# Usage: bench/ui/settings_cpu.sh [build tree, default build/rel] [seconds, default 10] [WxH, 1920x1080]
set -euo pipefail
tree=$(cd "${1:-build/rel}" && pwd)
seconds=${2:-10}
size=${3:-1920x1080}
program=$tree/aquarium/aquarium
watch=$tree/bin/settings_preview_watch
[ -x "$program" ] && [ -x "$watch" ] || { echo "build $program and $watch first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() { # "idle" or "normal"
  rm -rf "$work/program" "$work/home"
  mkdir -p "$work/program" "$work/home"
  ln -s "$tree/aquarium/data" "$work/program/data"
  cp "$tree/aquarium/def.cfg" "$tree/aquarium/config.cfg" "$work/program/"
  xvfb-run -a -s "-screen 0 ${size}x24" env AQUARIUM_PROGRAM_DIR="$work/program" HOME="$work/home" \
    XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data" XDG_STATE_HOME="$work/home/state" \
    bash -c '
      start=$(date +%s%N)
      "$0" /c 2>/dev/null & pid=$!
      if [ "$3" = normal ]; then
        (while kill -0 $pid 2>/dev/null; do
           for t in /proc/$pid/task/*; do chrt -o -p 0 "${t##*/}" 2>/dev/null || true; done
           sleep 0.1
         done) &
      fi
      times=$("$1" $pid $start) || { kill -TERM $pid; wait $pid || true; exit 1; }
      ticks() { awk "{print \$14 + \$15}" /proc/$pid/stat; }
      t0=$(ticks); w0=$(date +%s.%N)
      sleep "$2"
      t1=$(ticks); w1=$(date +%s.%N)
      kill -TERM $pid; wait $pid || true
      echo "$times $t0 $t1 $w0 $w1 $(getconf CLK_TCK)" |
        awk "{printf \"dialog %.2f s, first preview frame %.2f s, moving %.2f s; %.3f CPU s per s over %d s\", \
              \$1, \$2, \$3, (\$5 - \$4) / \$8 / (\$7 - \$6), \$7 - \$6 + 0.5}"
    ' "$program" "$watch" "$seconds" "$1"
  echo " (load $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores)"
}

echo "aquarium /c on $size, idle priority (as shipped): $(run idle)"
echo "aquarium /c on $size, normal priority:            $(run normal)"
