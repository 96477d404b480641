#!/usr/bin/env bash
# A soak run of the real program full screen (/s) with the default content on an Xvfb of its own and
# llvmpipe: random pointer input through XTest (moves, left clicks with the food and stroke tools, the
# right-button menu choosing a tool), a forced device reset every minute (AQ_SOAK_DEVICE_LOSS_SECONDS, read
# by the GL backend for this run only), the menu's options button every ten minutes (the same process
# restarts into the settings dialog, whose Run button soak_press_run clicks to go back to /s), all in one
# process whose resident memory and open files are sampled every minute; the summary gives them at the
# start, at 30 and at 60 minutes. Random keys come after the hour's last sample, since any key ends /s as it
# should: each of a set of keys is pressed once, the program must end within 2 s with status 0, and it is
# started again for the next. Errors logged are the lines that report errors or failures in the program's
# standard error (every process, ALSA's own left out) and in the trace logs of the hour's process (kept in
# hour-logs/ before the key presses, as each start empties them) and of the last process.
#
# Usage: bench/app/soak.sh [build tree, default build/rel] [minutes, default 60] [WxH, default 1024x768]
# The samples, logs and summary stay in $SOAK_OUT (default a new folder under /tmp, printed at the start).
set -euo pipefail
tree=$(cd "${1:-build/rel}" && pwd)
minutes=${2:-60}
size=${3:-1024x768}
program=$tree/aquarium/aquarium
press=$tree/bin/soak_press_run
[ -x "$program" ] && [ -x "$press" ] || { echo "build $program and $press first" >&2; exit 1; }
command -v xdotool >/dev/null || { echo "xdotool is needed (apt-get install xdotool)" >&2; exit 1; }
out=${SOAK_OUT:-$(mktemp -d /tmp/aq_soak.XXXXXX)}
mkdir -p "$out/program" "$out/home"
ln -sfn "$tree/aquarium/data" "$out/program/data"
cp "$tree/aquarium/def.cfg" "$tree/aquarium/config.cfg" "$out/program/"
echo "soak: $minutes min on $size, output in $out"

xvfb-run -a -s "-screen 0 ${size}x24" env AQUARIUM_PROGRAM_DIR="$out/program" HOME="$out/home" \
  XDG_CONFIG_HOME="$out/home/config" XDG_DATA_HOME="$out/home/data" XDG_STATE_HOME="$out/home/state" \
  AQ_SOAK_DEVICE_LOSS_SECONDS=60 bash -c '
    set -u
    program=$1 press=$2 seconds=$(($3 * 60)) out=$4 w=${5%x*} h=${5#*x}
    RANDOM=${SOAK_SEED:-1}
    unexpected=0 optionsCycles=0 optionsFailed=0 keysEnded=0 keysMissed=0
    every=${SOAK_OPTIONS_EVERY:-600}
    start=$SECONDS
    now() { echo $((SECONDS - start)); }
    launch() { "$program" /s 2>>"$out/stderr.log" & pid=$!; echo "$(now) start $pid" >>"$out/events.log"; sleep 3; }
    sample() { # label
      local rss fds
      rss=$(awk "/^VmRSS/ {print \$2}" /proc/$pid/status 2>/dev/null || echo 0)
      fds=$(ls /proc/$pid/fd 2>/dev/null | wc -l)
      echo "$1 $(now) $pid $rss $fds" >>"$out/samples.txt"
    }
    # A left press with the tool the pointer holds: flakes, a stroke, or nothing without a tool.
    leftClick() { xdotool click 1; }
    # The menu opens around the pointer; its four 40-unit buttons (of 800 across) lie 40 units apart with
    # the food button 40 units left of the pointer.
    step=$((w / 20))
    menuPick() { # button 0 food, 1 stroke, 2 options
      local x=$((w / 5 + RANDOM % (w * 3 / 5))) y=$((h / 5 + RANDOM % (h * 3 / 5)))
      xdotool mousemove $x $y; sleep 0.2; xdotool click 3; sleep 0.3
      xdotool mousemove $((x + ($1 - 1) * step)) $y; sleep 0.3; xdotool click 1
    }
    launch
    sample start
    nextSample=60 nextOptions=$every
    while [ $(now) -lt $seconds ]; do
      if ! kill -0 $pid 2>/dev/null; then
        status=0; wait $pid || status=$?
        echo "$(now) end $pid status $status" >>"$out/events.log"
        unexpected=$((unexpected + 1))
        launch
      fi
      t=$(now)
      if [ $t -ge $nextSample ]; then
        if [ $t -ge 1800 ] && [ $t -lt 1860 ]; then sample 30min; else sample minute; fi
        nextSample=$((nextSample + 60))
      fi
      if [ $t -ge $nextOptions ]; then
        nextOptions=$((nextOptions + every))
        menuPick 2
        if "$press" $pid 60 >>"$out/events.log" 2>&1; then
          optionsCycles=$((optionsCycles + 1)); echo "$(now) options cycle $pid" >>"$out/events.log"
        else
          optionsFailed=$((optionsFailed + 1)); echo "$(now) options cycle failed $pid" >>"$out/events.log"
        fi
        sleep 3
        continue
      fi
      r=$((RANDOM % 100))
      if [ $r -lt 70 ]; then
        xdotool mousemove $((RANDOM % w)) $((RANDOM % h))
      elif [ $r -lt 85 ]; then
        leftClick
      else
        menuPick $((RANDOM % 2))
      fi
      sleep 0.$((2 + RANDOM % 8))
    done
    sample end
    # Each start empties the trace logs: those of the hour are kept before the key presses start new ones.
    mkdir -p "$out/hour-logs"
    cp "$AQUARIUM_PROGRAM_DIR"/*.tra* "$out/hour-logs/" 2>/dev/null
    # Any key ends /s within 2 s, with status 0.
    keys=(space Return a z Shift_L Left Escape F1)
    first=$((RANDOM % ${#keys[@]}))
    for i in $(seq 0 $((${#keys[@]} - 1))); do
      key=${keys[(first + i) % ${#keys[@]}]}
      xdotool mousemove $((RANDOM % w)) $((RANDOM % h)); sleep 0.5
      echo "$(now) key $key" >>"$out/events.log"
      xdotool key $key
      ended=0
      for t in $(seq 20); do kill -0 $pid 2>/dev/null || { ended=1; break; }; sleep 0.1; done
      status=0
      if [ $ended = 1 ]; then wait $pid || status=$?; fi
      if [ $ended = 1 ] && [ $status = 0 ]; then keysEnded=$((keysEnded + 1))
      else keysMissed=$((keysMissed + 1)); fi
      echo "$(now) after $key: ended $ended status $status" >>"$out/events.log"
      [ $ended = 1 ] || { kill -TERM $pid; wait $pid || true; }
      launch
    done
    kill -TERM $pid; status=0; wait $pid || status=$?
    echo "$(now) stop $pid status $status" >>"$out/events.log"
    echo "$keysEnded $keysMissed $unexpected $optionsCycles $optionsFailed $status" >"$out/counts.txt"
  ' soak "$program" "$press" "$minutes" "$out" "$size"

read -r keysEnded keysMissed unexpected optionsCycles optionsFailed status <"$out/counts.txt"
resets=$(grep -c "device made lost" "$out/stderr.log" || true)
# The program's own lines: ALSA's complaints on a machine without a sound card are left out.
(grep -v "^ALSA lib" "$out/stderr.log" | grep -v "device made lost"
  find "$out/hour-logs" "$out/program" -name "*.tra*" -exec cat {} +) |
  grep -iE "error|fail|cannot|abort" | sed -E 's/^[0-9]+:[0-9]+:[0-9]+ //' | sort | uniq -c | sort -rn >"$out/errors.txt" || true
errors=$(awk '{n += $1} END {print n + 0}' "$out/errors.txt")
{
  echo "soak $(date -u +%Y-%m-%dT%H:%MZ), $minutes min on $size, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
  awk '$1 != "minute" {printf "%s at %d s (pid %s): RSS %.1f MB, %d open files\n", $1, $2, $3, $4 / 1024, $5}' \
    "$out/samples.txt"
  echo "device resets forced: $resets; options cycles: $optionsCycles ($optionsFailed failed)"
  echo "keys that ended /s within 2 s with status 0: $keysEnded ($keysMissed did not); unexpected ends: $unexpected"
  echo "exit status after SIGTERM: $status"
  echo "error lines logged: $errors (distinct, with counts, in $out/errors.txt)"
  head -5 "$out/errors.txt"
} | tee "$out/summary.txt"
