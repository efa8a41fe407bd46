#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer, and runs
# every test (unit, e2e, fuzz replays, and the window tests under a virtual X server).
set -euo pipefail
cd "$(dirname "$0")"
export LANG=C.UTF-8 LC_ALL=C.UTF-8
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/support/lsan.supp}

began=$SECONDS
phase=$SECONDS
took() {
  echo "test.sh: $1 in $((SECONDS - phase)) s"
  phase=$SECONDS
}

./scripts/install-deps.sh
took "dependencies checked"

# Debug with -O1: the engine library runs at a fair speed under the sanitizers; the test programs'
# own code is compiled at -O0 (CMakeLists.txt). -g1 keeps file and line in sanitizer reports.
build=build-asan
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSORBETH_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" >/dev/null
cmake --build "$build"
took "built"

jobs=$(nproc 2>/dev/null || echo 2)
ctest --test-dir "$build" --output-on-failure -j "$jobs" -LE window
took "unit, e2e and fuzz-replay tests run"
if ctest --test-dir "$build" -N -L window | grep -q 'Total Tests: [1-9]'; then
  xvfb-run -a -s "-screen 0 1600x1200x24" \
    ctest --test-dir "$build" --output-on-failure -L window
  took "window tests run"
fi
echo "test.sh: all tests passed in $((SECONDS - began)) s"
