#!/usr/bin/env bash
# Installs what is missing, builds velnor and a bare Qt window (Release), and
# prints the start-up time to the window shown and the resident memory of
# both, measured on a private X desktop. Usage: scripts/bench-startup.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

build=build/bench
cmake --preset bench
cmake --build --preset bench --target velnor bare_window

PYTHONDONTWRITEBYTECODE=1 exec python3 tests/desktop/bench_startup.py --runs "${1:-9}" \
    "$build/tests/bench/bare_window/bare_window" "$build/app/velnor"
