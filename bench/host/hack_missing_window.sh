#!/usr/bin/env bash
# How long a hack asked to draw into a window that does not exist takes to end (it has nothing to draw into,
# opens no box and ends with status 1): wall time from start to exit of each way of giving the window, on an
# Xvfb screen, in a fresh home folder. Usage: bench/host/hack_missing_window.sh [build tree, default
# build/rel] [runs, default 5]
set -euo pipefail
tree=${1:-build/rel}
runs=${2:-5}
program=$(cd "$tree" && pwd)/aquarium/aquarium
[ -x "$program" ] || { echo "build $program first" >&2; exit 1; }
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_STATE_HOME=$home/state \
  xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
    program=$1 runs=$2
    measure() { # label, then the environment and the arguments
      local label=$1 all="" status=0
      shift
      for _ in $(seq "$runs"); do
        start=$(date +%s%N)
        status=0
        env "$@" 2>/dev/null || status=$?
        all="$all $(( ($(date +%s%N) - start) / 1000000 ))"
        [ "$status" = 1 ] || { echo "$label: status $status instead of 1" >&2; exit 1; }
      done
      echo "$label: status 1, ms:$all"
    }
    measure "/p 1234567" "$program" /p 1234567
    measure "--window-id 0x1234567" "$program" --window-id 0x1234567
    measure "--root, XSCREENSAVER_WINDOW=0x1234567" XSCREENSAVER_WINDOW=0x1234567 "$program" --root
  ' bash "$program" "$runs"
echo "load $(cut -d' ' -f1-3 /proc/loadavg), nproc $(nproc)"
