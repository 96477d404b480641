#!/usr/bin/env bash
# The whole test run, as CI does it: set up the machine, build a fresh Release tree and run every test, then
# build a second tree with AddressSanitizer and UndefinedBehaviorSanitizer and run the same tests there.
# Exits non-zero on the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=$(nproc)
# A test that needs the X server or the EGL device fails here instead of skipping.
export CI=true
# run_suite DIR [SCREEN...]: the whole suite at 1920x1080, then the tests of real windows on each SCREEN.
run_suite() {
  local dir=$1
  shift
  # Real windows (SDL, GTK) need an X server; GL tests render offscreen on EGL and need none.
  xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs" --timeout 600
  for screen in "$@"; do
    xvfb-run -a -s "-screen 0 ${screen}x24" \
      ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs" --timeout 600 -L "ui|e2e"
  done
}

rm -rf build/ci
cmake -S . -B build/ci -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/ci -j "$jobs"
# The tests of real windows again on the smallest and the largest screen the suite must pass on.
run_suite build/ci 1024x768 2560x1440

rm -rf build/asan
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DAQ_SANITIZE=ON -DAQ_BENCH=OFF \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g"
cmake --build build/asan -j "$jobs"
# intercept_tls_get_addr=0: the sanitizer runtime of GCC 12 mistakes some dynamic TLS blocks of the GL
# driver for a pre-2.25 glibc layout and its leak checker then crashes at exit, after the test passed.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
# The screen sizes are the plain build's concern: the sanitizer build runs the suite once.
run_suite build/asan

echo "test.sh: all tests passed (plain and sanitizer builds)"
