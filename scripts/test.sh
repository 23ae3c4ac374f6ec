#!/usr/bin/env bash
# Installs what is missing and runs every test. First the thread tests, built
# with ThreadSanitizer; then everything built with AddressSanitizer and
# UndefinedBehaviorSanitizer: unit, widget (offscreen), thread, desktop (a
# private Xvfb with a window manager and a tray) and the fuzz corpus replay.
# Last the Debian package from the release build, with warnings as errors
# (the warnings GCC gives only when optimizing): validators, lintian, and
# both programs run from the package unpacked into a scratch root.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

cmake --preset tsan
cmake --build --preset tsan
ctest --preset tsan

cmake --preset asan
cmake --build --preset asan
ctest --preset asan

cmake --preset release -DVELNOR_WERROR=ON
cmake --build --preset release
cpack --config build/release/CPackConfig.cmake -G DEB
ctest --preset package
