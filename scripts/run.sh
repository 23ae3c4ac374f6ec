#!/usr/bin/env bash
# Installs what is missing, builds Velnor and starts it. Arguments go to velnor.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
exec build/release/app/velnor "$@"
