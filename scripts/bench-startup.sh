#!/usr/bin/env bash
# Installs what is missing, builds velnor and its two yardsticks (a bare Qt
# window with one Japanese label, velnor's main form from plain Qt widgets) in
# Release, and prints their start-up times, cold and warm, to the window mapped
# and to its first frame, and their memory, measured on a private X desktop.
# Usage: scripts/bench-startup.sh [RUNS] [bench_startup.py options...]
#   e.g. scripts/bench-startup.sh 9 --cold system --window-manager none
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# strace lists the files a cold run must find out of the page cache.
if ! command -v strace >/dev/null; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends strace
fi

build=build/bench
cmake --preset bench
cmake --build --preset bench --target velnor bare_window plain_form

runs=${1:-9}
shift || true
cd tests/desktop
# The system interpreter: Debian's python3-xlib serves it.
PYTHONDONTWRITEBYTECODE=1 exec /usr/bin/python3 bench_startup.py --runs "$runs" "$@" \
    "../../$build/tests/bench/bare_window/bare_window" \
    "../../$build/tests/bench/plain_form/plain_form" "../../$build/app/velnor"
