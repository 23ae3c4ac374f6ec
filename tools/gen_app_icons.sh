#!/usr/bin/env bash
# Renders the application icon's PNG sizes from its SVG into the hicolor
# layout under data/icons/. The PNGs are checked in: run this after changing
# the SVG. Needs rsvg-convert (Debian: librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/.."

id=io.github.velnor.Velnor
icons=data/icons/hicolor
svg=$icons/scalable/apps/$id.svg

for size in 16 22 24 32 48 64 128 256; do
  dir=$icons/${size}x${size}/apps
  mkdir -p "$dir"
  rsvg-convert --width "$size" --height "$size" --output "$dir/$id.png" "$svg"
done
