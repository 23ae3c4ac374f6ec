#!/usr/bin/env bash
# Installs what is missing, builds Velnor and starts it. Arguments go to velnor.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELNOR_TESTS=OFF
cmake --build build/release
exec build/release/app/velnor "$@"
