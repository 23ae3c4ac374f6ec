#!/usr/bin/env bash
# Installs what is missing, builds velnor (Release) and prints what it costs
# in the tray: CPU per second while animating, resident memory after start and
# after a long run, and the time to quit. Usage: scripts/bench-presence.sh [MINUTES [xembed|dbus]]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset bench
cmake --build --preset bench --target velnor
cd tests/desktop
PYTHONDONTWRITEBYTECODE=1 exec /usr/bin/python3 bench_presence.py --minutes "${1:-10}" --host "${2:-xembed}" \
    ../../build/bench/app/velnor
