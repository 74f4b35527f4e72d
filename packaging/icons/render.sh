#!/usr/bin/env bash
# Renders the PNG icons. The PNGs are committed; run this after changing an SVG (needs
# rsvg-convert, Debian package librsvg2-bin). The 48 and 256 px icons come from the scalable
# logo; the 16, 24 and 32 px ones from their own drawings, made pixel by pixel for that size.
set -euo pipefail
cd "$(dirname "$0")"
for size in 48 256; do
    rsvg-convert --width "$size" --height "$size" example.quorvane.Larkspan.svg \
        --output "example.quorvane.Larkspan-$size.png"
done
for size in 16 24 32; do
    rsvg-convert --width "$size" --height "$size" "example.quorvane.Larkspan-$size.svg" \
        --output "example.quorvane.Larkspan-$size.png"
done
