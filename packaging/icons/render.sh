#!/usr/bin/env bash
# Renders the PNG icons from the SVG logo. The PNGs are committed; run this after
# changing the SVG (needs rsvg-convert, Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
for size in 48 256; do
    rsvg-convert --width "$size" --height "$size" example.quorvane.Larkspan.svg \
        --output "example.quorvane.Larkspan-$size.png"
done
