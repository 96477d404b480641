#!/usr/bin/env bash
# The Debian package for real, made and installed as README's "Installing" gives it: the Release tree
# built and `cpack -G DEB` in it, `apt-get install ./aquarium_*.deb`, the installed program run headless (--screenshot) and in
# its test window (/t) under Xvfb, then `apt-get remove --purge`. Prints the .deb's size, its Installed-Size,
# the time from the start of the apt-get install command to the first frame the installed `aquarium /t`
# presents (SDL_GL_SwapWindow returning, counted by bench/app/frameclock.c), with the install alone and the
# program's own start to that frame beside it, and checks that every file and folder the package added
# (`dpkg -L` while installed) is gone after the purge. The yardstick is the same program started from the
# build tree it was packed from.
#
# It installs into the system: run it as root on a machine without the aquarium package; it removes the
# package again whatever happens. Usage:
#   bench/package/measure_deb.sh [Release build tree, default build/inst] [runs, default 3] [WxH, 1920x1080]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tree=${1:-build/inst}
runs=${2:-3}
size=${3:-1920x1080}

status() { dpkg-query -W -f='${db:Status-Status}' aquarium 2>/dev/null || true; }
[ "$(id -u)" = 0 ] || { echo "run as root: it installs the package and removes it again" >&2; exit 1; }
# Held while the package is on the machine: runs of this script take turns, and the package test, which holds
# it shared while it compares the machine before and after its own install into a throwaway root, waits.
exec 9>>/run/lock/aquarium-package-test.lock
flock 9
[ "$(status)" != installed ] || { echo "aquarium is installed already: remove it first" >&2; exit 1; }
[ -f "$tree/CPackConfig.cmake" ] || { echo "configure and build $tree first (README: Installing)" >&2; exit 1; }
grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$tree/CMakeCache.txt" || { echo "$tree is no Release tree" >&2; exit 1; }
program=$(cd "$tree" && pwd)/aquarium/aquarium

work=$(mktemp -d)
purge() { DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y -o DPkg::Lock::Timeout=600 aquarium >>"$work/apt.log" 2>&1; }
cleanup() {
  if [ -n "$(status)" ] && [ "$(status)" != not-installed ]; then purge || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
cc -O2 -shared -fPIC -o "$work/frameclock.so" "$here/../app/frameclock.c" -ldl

# As README has it: the tree built, then the package made into it.
cmake --build "$tree" >"$work/build.log"
rm -f "$tree"/aquarium_*.deb
(cd "$tree" && cpack -G DEB >"$work/cpack.log" 2>&1)
deb=$(ls "$tree"/aquarium_*.deb)
deb=$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")
echo "package $(basename "$deb"): $(stat -c %s "$deb") bytes, Installed-Size $(dpkg-deb -f "$deb" Installed-Size) KiB," \
  "$(dpkg-deb -c "$deb" | grep -vc '^d') files"

# The package's paths that the machine lacks now: each must be gone after the purge.
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|; s|/$||' | grep -v '^$' >"$work/paths"
while read -r p; do [ -e "$p" ] || [ -L "$p" ] || echo "$p"; done <"$work/paths" >"$work/added"

for run in $(seq "$runs"); do
  home=$work/home$run
  mkdir -p "$home"
  rm -f "$work/out"
  xvfb-run -a -s "-screen 0 ${size}x24" env HOME="$home" XDG_CONFIG_HOME="$home/config" \
    XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" XDG_CACHE_HOME="$home/cache" \
    bash -c '
      set -euo pipefail
      deb=$1 work=$2
      # From the apt-get command to the first frame of the installed program.
      start=$(date +%s%N)
      DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
        -o DPkg::Lock::Timeout=600 "$deb" >>"$work/apt.log" 2>&1
      installed=$(date +%s%N)
      AQ_START_NS=$start FRAMECLOCK_OUT=$work/out LD_PRELOAD=$work/frameclock.so /usr/bin/aquarium /t \
        2>>"$work/program.log" & pid=$!
      sleep 8; kill -TERM $pid; wait $pid
      awk -v ns=$((installed - start)) "BEGIN { printf \"install_s %.2f\n\", ns / 1e9 }" >"$work/install"
      # The installed program alone, started again now that it is installed (its files in the page cache).
      AQ_START_NS=$(date +%s%N) FRAMECLOCK_OUT=$work/out2 LD_PRELOAD=$work/frameclock.so /usr/bin/aquarium /t \
        2>>"$work/program.log" & pid=$!
      sleep 8; kill -TERM $pid; wait $pid
      /usr/bin/aquarium --screenshot "$HOME/shot.png" --size 320x180 --frames 2 >/dev/null
      # The yardstick: the same program from the build tree it was packed from.
      AQ_START_NS=$(date +%s%N) FRAMECLOCK_OUT=$work/out3 LD_PRELOAD=$work/frameclock.so "$3" /t \
        2>>"$work/program.log" & pid=$!
      sleep 8; kill -TERM $pid; wait $pid
    ' bash "$deb" "$work" "$program"
  [ -s "$home/shot.png" ] || { echo "the installed program made no picture" >&2; exit 1; }
  dpkg -V aquarium || { echo "the runs changed packaged files" >&2; exit 1; }
  listed=$(dpkg -L aquarium | grep -c '^/')
  installing=$(awk '{print $2}' "$work/install")
  first=$(awk '{print $2}' "$work/out")
  again=$(awk '{print $2}' "$work/out2")
  tree_first=$(awk '{print $2}' "$work/out3")
  purge
  left=0
  while read -r p; do
    if [ -e "$p" ] || [ -L "$p" ]; then echo "left after the purge: $p" >&2; left=$((left + 1)); fi
  done <"$work/added"
  printf 'run %d: apt-get install to first frame of /t %s s (install %s s); start to first frame: installed %s s,' \
    "$run" "$first" "$installing" "$again"
  printf ' build tree %s s; dpkg -L %d paths; %d of %d added paths left after the purge; load %s\n' \
    "$tree_first" "$listed" "$left" "$(wc -l <"$work/added")" "$(cut -d' ' -f1-3 /proc/loadavg)"
  [ "$left" = 0 ] || exit 1
  [ -z "$(status)" ] || [ "$(status)" = not-installed ] || { echo "dpkg still has the package" >&2; exit 1; }
done
