#!/bin/sh
# Measures an XScreenSaver GL hack's CPU time per frame (all its threads, llvmpipe's included) on Xvfb, as
# the frame benchmark's outside yardstick. The hacks come from Debian's xscreensaver-gl-extra, which the
# build and the tests never need.
#
# Usage: bench/frame/measure_hack.sh [hack] [WxH] [seconds]     e.g. measure_hack.sh atlantis 1920x1080 20
set -eu
hack=${1:-atlantis}
size=${2:-1920x1080}
seconds=${3:-20}
binary=/usr/libexec/xscreensaver/$hack
[ -x "$binary" ] || { echo "no $binary: apt-get install xscreensaver-gl-extra" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -shared -fPIC -o "$work/swapcount.so" "$(dirname "$0")/swapcount.c" -ldl
w=${size%x*}
h=${size#*x}
xvfb-run -a -s "-screen 0 ${size}x24" sh -c "
  SWAPCOUNT_OUT=$work/out LD_PRELOAD=$work/swapcount.so $binary -delay 0 -geometry ${w}x${h}+0+0 &
  pid=\$!
  sleep $seconds
  kill -TERM \$pid
  wait \$pid || true"
echo "$hack $size: $(cat "$work/out")"
