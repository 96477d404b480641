#!/usr/bin/env bash
# The whole aquarium program's CPU seconds per wall-clock second (every thread, the GL driver's included),
# in the test window (/t, 800 x 600) and full screen (/s) on an Xvfb screen of the given size, with the
# plain body. Usage: bench/host/process_cpu.sh [build tree, default build/rel] [seconds, default 10]
set -euo pipefail
tree=${1:-build/rel}
seconds=${2:-10}
program=$tree/aquarium/aquarium
[ -x "$program" ] || { echo "build $program first"; exit 1; }

measure() { # mode screen
  xvfb-run -a -s "-screen 0 $2x24" bash -c '
    "$0" $1 & pid=$!
    sleep 3                                   # start-up and the first frames are not counted
    ticks() { awk "{print \$14 + \$15}" /proc/$pid/stat; }
    t0=$(ticks); w0=$(date +%s.%N)
    sleep "$2"
    t1=$(ticks); w1=$(date +%s.%N)
    kill -TERM $pid; wait $pid
    echo "$t0 $t1 $w0 $w1 $(getconf CLK_TCK)" | awk "{printf \"%.3f\", (\$2 - \$1) / \$5 / (\$4 - \$3)}"
  ' "$program" "$1" "$seconds"
}

echo "aquarium /t at 800x600 (screen 1920x1080): $(measure /t 1920x1080) CPU s per s"
echo "aquarium /s at 1920x1080:                  $(measure /s 1920x1080) CPU s per s"
