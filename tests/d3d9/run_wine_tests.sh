#!/bin/sh
# Builds the Direct3D 9 backend's tests with the MinGW-w64 cross compiler and runs them under Wine on a
# virtual X display: the device's pixel tests of tests/gfx (the same tests the GL device passes) and the
# tests of the system's Direct3D object. Wine draws Direct3D 9 with the machine's OpenGL (llvmpipe).
#
#   tests/d3d9/run_wine_tests.sh [gtest arguments...]
#
# AQ_WINE_BUILD   folder for objects and the test program (default: build/wine-d3d9 in the checkout)
# WINEPREFIX      the Wine prefix (default: a prefix of this script's own inside the build folder)
# AQ_WINE_SCREEN  Xvfb's screen (default: 1920x1080x24)
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${AQ_WINE_BUILD:-$root/build/wine-d3d9}
cxx=x86_64-w64-mingw32-g++-posix
gtest=/usr/src/googletest/googletest
mkdir -p "$build/obj" "$build/include"
# The system's stb headers, and nothing else of /usr/include, for the cross compiler.
ln -sfn /usr/include/stb "$build/include/stb"

flags="-std=c++20 -O2 -Wall -Wextra -Werror -I$root/src -I$root/tests -isystem $build/include -isystem $gtest/include"
sources="src/platform/d3d9/SystemD3D9.cpp src/platform/d3d9/D3D9TypeChecks.cpp src/platform/d3d9/D3D9Direct3D.cpp
  src/platform/d3d9/D3D9Device.cpp src/platform/d3d9/D3D9Resources.cpp src/platform/d3d9/D3D9DeviceAccess.cpp
  src/platform/d3d9/D3D9HeadlessAdapterSource.cpp
  src/platform/gl/GlDirect3D.cpp src/platform/gl/D3DXMath.cpp src/platform/fakegfx/FakeAdapterSource.cpp
  tests/gfx/GfxTestSupport.cpp tests/gfx/DevicePixelTest.cpp tests/gfx/DeviceLifecycleTest.cpp tests/gfx/Direct3DTest.cpp
  tests/d3d9/SystemDirect3DTest.cpp"

objects=""
for source in $sources; do
  object="$build/obj/$(echo "$source" | tr / _).o"
  if [ ! -e "$object" ] || [ -n "$(find "$root/$source" "$root/src/platform" "$root/tests/gfx" "$root/tests/d3d9" \
      -newer "$object" -name '*.h' -o -newer "$object" -path "$root/$source" | head -1)" ]; then
    $cxx $flags -c "$root/$source" -o "$object"
  fi
  objects="$objects $object"
done
for part in gtest-all gtest_main; do
  if [ ! -e "$build/obj/$part.o" ]; then
    $cxx -std=c++20 -O1 -isystem "$gtest/include" -I"$gtest" -c "$gtest/src/$part.cc" -o "$build/obj/$part.o"
  fi
  objects="$objects $build/obj/$part.o"
done
# libgcc, libstdc++ and winpthread linked in, so the program needs no DLL beside the system's.
$cxx -o "$build/d3d9_device_test.exe" $objects -static -static-libgcc -static-libstdc++

export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
if [ ! -d "$WINEPREFIX" ]; then
  xvfb-run -a wineboot -i >/dev/null 2>&1
fi
# One X server of its own per run, so runs never share a display.
exec xvfb-run -a -s "-screen 0 ${AQ_WINE_SCREEN:-1920x1080x24}" wine "$build/d3d9_device_test.exe" "$@"
