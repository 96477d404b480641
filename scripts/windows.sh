#!/usr/bin/env bash
# The Windows build: a cross build with Debian's MinGW-w64 into build/windows, tested under Wine.
#
#   bash scripts/windows.sh        installs what is missing, makes the content and the program's resource
#                                  files with a native build of the generator and aq_winres
#                                  (build/windows-host) and cross-builds build/windows, whose program folder
#                                  build/windows/aquarium holds aquarium.scr, and the installer
#                                  build/windows/aquarium-setup.exe (makensis)
#   bash scripts/windows.sh test   runs the Windows tests under Wine on Xvfb, in a Wine prefix of their own
#                                  (build/windows/wine), at 1920x1080 and the dialogs' test again at 640x480
#
# JOBS sets the build's parallel jobs (default: the number of cores).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${JOBS:-$(nproc)}
cross=build/windows
host=build/windows-host
export WINEPREFIX=$PWD/$cross/wine
export WINEDEBUG=-all
export WINEARCH=win64

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

# Debian 12's 64-bit Wine is wine64 (with wine for the launcher); a 64-bit program needs no wine32.
install_missing() {
  local packages=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev dpkg-dev wine wine64 nsis libgtest-dev xvfb xauth
                  cmake ninja-build) missing=() p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "windows: installing ${missing[*]}"
    "${sudo_cmd[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}

# minizip for the cross build: zlib's contrib/minizip from Debian's source package, unpacked into the build
# tree (with a deb-src entry for the system's suite added when apt has none).
fetch_minizip() {
  if compgen -G "$cross/zlib-*/contrib/minizip/unzip.c" >/dev/null; then
    return
  fi
  if ! grep -rqs "deb-src" /etc/apt/sources.list /etc/apt/sources.list.d/; then
    local suite
    suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
    printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s\nComponents: main\nSigned-By: %s\n' \
      "$suite" /usr/share/keyrings/debian-archive-keyring.gpg |
      "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/aquarium-deb-src.sources >/dev/null
    "${sudo_cmd[@]}" apt-get update
  fi
  mkdir -p "$cross"
  (cd "$cross" && apt-get source zlib)
}

build() {
  install_missing
  fetch_minizip
  # The content generator runs on this machine: the native tree needs the Linux build's packages.
  bash scripts/setup.sh
  cmake -S . -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DAQ_TESTS=OFF -DAQ_BENCH=OFF >/dev/null
  cmake --build "$host" -j "$jobs" --target aq_contentgen aq_winres
  rm -rf "$cross/content"
  "$host/bin/aq_contentgen" "$cross/content" --icons "$cross/content-icons" >/dev/null
  # The icon file and string table of aquarium.scr's resources.
  mkdir -p "$cross/res"
  "$host/bin/aq_winres" "$cross/res"

  cmake -S . -B "$cross" -G Ninja -DCMAKE_BUILD_TYPE=Release -DAQ_BENCH=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/MinGW64.cmake" \
    -DAQ_MINIZIP_SOURCE_DIR="$(compgen -G "$PWD/$cross/zlib-*/contrib/minizip" | head -n 1)" \
    "-DCMAKE_CROSSCOMPILING_EMULATOR=env;WINEPREFIX=$WINEPREFIX;WINEDEBUG=-all;WINEARCH=win64;wine"
  cmake --build "$cross" -j "$jobs"
  mkdir -p "$cross/aquarium"
  cp -r "$cross/content/." "$cross/aquarium/"
  local version
  version=$(sed -n 's/^project(aquarium VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
  makensis -V2 -DVERSION="$version" -DSAVER="$PWD/$cross/aquarium/aquarium.scr" -DCONTENT="$PWD/$cross/content" \
    -DICON="$PWD/$cross/res/aquarium.ico" -DCATALOGS="$PWD/$cross/aquarium/locale" -DOUTFILE="$PWD/$cross/aquarium-setup.exe" install/windows/aquarium.nsi
  echo "windows: built $cross (program folder $cross/aquarium, installer $cross/aquarium-setup.exe)"
}

run_tests() {
  # A test lacking its X server or graphics device fails instead of skipping, as in scripts/test.sh.
  export CI=true
  if [ ! -f "$cross/build.ninja" ]; then
    echo "windows: no cross build in $cross; run 'bash scripts/windows.sh' first" >&2
    exit 1
  fi
  # Every test program is a Wine process drawing with llvmpipe, which takes all cores itself, in one Wine
  # prefix: more than four at once only makes the programs that wait for windows and pictures late.
  local test_jobs=$((jobs < 4 ? jobs : 4))
  # One Wine server for the whole run, started by the prefix's first boot and ended at the end.
  trap 'wineserver -k 2>/dev/null || true' EXIT
  xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
    set -euo pipefail
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      wine wineboot -i >/dev/null 2>&1
      # Wine cannot tell how much memory a software renderer has and assumes a small card: the saver on a
      # large screen would run out of it.
      wine reg add "HKCU\\Software\\Wine\\Direct3D" /v VideoMemorySize /t REG_SZ /d 1024 /f >/dev/null 2>&1
    fi
    wineserver -w
    # The Wine server and the services of the prefix start here, their output going nowhere: started by the
    # first test they would hold the output of that test open, and ctest would count it running until the
    # whole run ends.
    wineserver -p >/dev/null 2>&1
    wine wineboot >/dev/null 2>&1
    ctest --test-dir "'"$cross"'" --output-on-failure --no-tests=error -j "'"$test_jobs"'" --timeout 600'
  # The dialogs again on a screen lower than the settings dialog, which keeps its title bar on the screen
  # there. The Wine server of the first screen goes first: its desktop process held that X server.
  wineserver -k 2>/dev/null || true
  xvfb-run -a -s "-screen 0 640x480x24" bash -c '
    set -euo pipefail
    wineserver -p >/dev/null 2>&1
    wine wineboot >/dev/null 2>&1
    ctest --test-dir "'"$cross"'" --output-on-failure --no-tests=error -R "^win32_dialog_tests$" --timeout 600'
  echo "windows: all Windows tests passed under Wine"
}

case "${1:-build}" in
build) build ;;
test) run_tests ;;
*)
  echo "usage: bash scripts/windows.sh [test]" >&2
  exit 2
  ;;
esac
