#!/usr/bin/env bash
# Installs what is missing, builds the enlarged display benchmark (Release)
# and prints the time from Shift+F1 to the band drawn with a 1024-byte mixed
# Japanese line: on the offscreen platform, then on a private X desktop.
# Usage: scripts/bench-enlarged.sh [REPETITIONS]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset bench
cmake --build --preset bench --target enlarged_bench
bench=build/bench/tests/bench/enlarged_bench
options=(--benchmark_repetitions="${1:-5}" --benchmark_report_aggregates_only=true)
echo "offscreen:"
QT_QPA_PLATFORM=offscreen "$bench" "${options[@]}"
echo "X desktop (Xvfb, openbox, tint2):"
cd tests/desktop
PYTHONDONTWRITEBYTECODE=1 exec /usr/bin/python3 bench_enlarged.py "../../$bench" "${options[@]}"
