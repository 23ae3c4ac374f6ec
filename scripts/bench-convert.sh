#!/usr/bin/env bash
# Throughput of velnor-convert against nkf on the same generated 40 MB CP932
# file (full-width letters, digits and signs to half-width, nothing else).
# Usage: scripts/bench-convert.sh   (the bench preset: Release, in build/bench)
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/bench

cmake --preset bench >/dev/null
cmake --build --preset bench --target velnor-convert velnor-mixed-text >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tests/bench/velnor-mixed-text" $((40 * 1024 * 1024)) cp932 >"$work/input"
bytes=$(stat -c %s "$work/input")

# Best of three runs of the command given, in nanoseconds.
best_ns() {
    local best=
    for _ in 1 2 3; do
        local start end
        start=$(date +%s%N)
        "$@" <"$work/input" >"$work/output"
        end=$(date +%s%N)
        local ns=$((end - start))
        if [ -z "$best" ] || [ "$ns" -lt "$best" ]; then best=$ns; fi
    done
    echo "$best"
}

velnor_ns=$(best_ns "$build/tools/velnor_convert/velnor-convert" --encoding cp932 --width half \
    --kana keep --case keep)
nkf_ns=$(best_ns nkf -S -s -Z1)

awk -v bytes="$bytes" -v v="$velnor_ns" -v n="$nkf_ns" 'BEGIN {
    mb = bytes / 1e6
    printf "input          %.1f MB of mixed Japanese text (CP932)\n", mb
    printf "velnor-convert %8.1f MB/s  (%.3f s)\n", mb / (v / 1e9), v / 1e9
    printf "nkf -S -s -Z1  %8.1f MB/s  (%.3f s)\n", mb / (n / 1e9), n / 1e9
    printf "ratio          %8.1f x nkf\n", n / v
}'
