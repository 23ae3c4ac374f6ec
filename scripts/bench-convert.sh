#!/usr/bin/env bash
# velnor-convert (the release build) against nkf, uconv and PHP's mbstring on
# generated ASCII-heavy, kana-heavy and mixed texts, on the Japanese man pages
# and on a Japanese dictionary (mecab-ipadic's word lists), in UTF-8 and
# CP932: a table of MB/s and ratios; then velnor-convert against cat on 1 GB
# texts. Installs what it compares with when missing (Debian).
# Usage: scripts/bench-convert.sh [--engine] [--rounds N] [--size BYTES] [--big-size BYTES]
#                                [--only WORD...] [--tools velnor|nkf|uconv|php ...]
#                                [--baseline VELNOR_CONVERT]
# --engine also builds the benchmark preset and prints the engine's in-process
# figures on the same texts.
set -euo pipefail
cd "$(dirname "$0")/.."

missing=()
command -v nkf >/dev/null || missing+=(nkf)
command -v uconv >/dev/null || missing+=(icu-devtools)
command -v php >/dev/null || missing+=(php-cli)
{ command -v php >/dev/null && php -m | grep -qx mbstring; } || missing+=(php-mbstring)
dpkg -s manpages-ja >/dev/null 2>&1 || missing+=(manpages-ja)
dpkg -s mecab-ipadic >/dev/null 2>&1 || missing+=(mecab-ipadic)
if [ ${#missing[@]} -gt 0 ]; then
    sudo=$([ "$(id -u)" -eq 0 ] || echo sudo)
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
fi

cmake --preset release >/dev/null
cmake --build --preset release --target velnor-convert >/dev/null

args=()
for arg in "$@"; do
    if [ "$arg" = --engine ]; then
        cmake --preset bench >/dev/null
        cmake --build --preset bench --target lc_map_string_bench >/dev/null
        args+=(--engine build/bench/tests/bench/lc_map_string_bench)
    else
        args+=("$arg")
    fi
done

PYTHONDONTWRITEBYTECODE=1 exec /usr/bin/python3 tests/bench/bench_convert.py \
    build/release/tools/velnor_convert/velnor-convert "${args[@]}"
