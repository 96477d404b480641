#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running the aquarium need and that this machine
# lacks. Safe to run again: it installs only what is missing. Works as root, or through sudo otherwise.
set -euo pipefail

packages=(
  # toolchain
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config git ca-certificates
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # windows, graphics, fonts, images
  libsdl2-dev libx11-dev libgl-dev libegl-dev libgl1-mesa-dri libgles-dev
  libfreetype-dev libfontconfig-dev fonts-liberation fonts-dejavu-core libstb-dev
  # dialogs, media
  libgtk-3-dev libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  # music: sound output (ALSA; PulseAudio comes with plugins-good), video in X11 windows, and gst-launch-1.0
  # that the tests make their music files with
  gstreamer1.0-alsa gstreamer1.0-x gstreamer1.0-tools
  # archives
  libminizip-dev zlib1g-dev
  # real windows for tests
  xvfb xauth x11-utils xdotool libxtst-dev libxfixes-dev
  # Chinese texts of the string table and the dialogs
  fonts-wqy-microhei
  # the interface's catalogs and the locales the tests show them in
  gettext locales
  # the Debian package: its dependencies found from the binaries, and the check of its desktop entries
  dpkg-dev desktop-file-utils
  # the check that the XScreenSaver hack description is well-formed
  libxml2-utils
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

# The locales the tests run the program in; glibc reads only locales that have been generated.
make_locales() {
  local wanted=(C.UTF-8 en_US.UTF-8 zh_CN.UTF-8 de_DE.UTF-8) have name
  have=$(locale -a 2>/dev/null | tr '[:upper:]' '[:lower:]' | sed 's/utf-8/utf8/')
  for name in "${wanted[@]}"; do
    if ! grep -qx "$(echo "$name" | tr '[:upper:]' '[:lower:]' | sed 's/utf-8/utf8/')" <<<"$have"; then
      echo "setup: making the locale $name"
      "${sudo_cmd[@]}" localedef -i "${name%%.*}" -c -f UTF-8 -A /usr/share/locale/locale.alias "$name"
    fi
  done
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  make_locales
  exit 0
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# Another package manager at work (an unattended upgrade, say) holds dpkg's lock: wait for it instead of failing.
"${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 update
"${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"
make_locales
