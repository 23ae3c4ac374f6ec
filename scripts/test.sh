#!/usr/bin/env bash
# Installs what is missing and runs every test. First the thread tests, built
# with ThreadSanitizer; then everything built with AddressSanitizer and
# UndefinedBehaviorSanitizer: unit, widget (offscreen), thread, desktop (a
# private Xvfb with a window manager and a tray) and the fuzz corpus replay.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

tsan=build/tsan
cmake -S . -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELNOR_SANITIZE=thread -DVELNOR_WERROR=ON
cmake --build "$tsan" --target velnor_thread_tests
TSAN_OPTIONS="halt_on_error=1" ctest --test-dir "$tsan" -L thread --output-on-failure

build=build/test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DVELNOR_SANITIZE=address,undefined -DVELNOR_BENCH=ON -DVELNOR_WERROR=ON
cmake --build "$build"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
ctest --test-dir "$build" --output-on-failure -j2
