#!/bin/sh
# Renders every tools/art/**/*.svg to content/Textures/<same path>.png at the
# size written in the SVG, and copies the sprite settings (*.sprite: the
# slice borders of images drawn 9-sliced) beside them. Needs rsvg-convert
# (librsvg2-bin) and the Noto CJK fonts for the lettering.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
art="$root/tools/art"
out="$root/content/Textures"
find "$art" -name '*.svg' | sort | while read -r svg; do
    rel=${svg#"$art"/}
    png="$out/${rel%.svg}.png"
    mkdir -p "$(dirname "$png")"
    rsvg-convert --format=png --output="$png" "$svg"
    echo "${png#"$root"/}"
done
find "$art" -name '*.sprite' | sort | while read -r sprite; do
    rel=${sprite#"$art"/}
    cp "$sprite" "$out/$rel"
    echo "content/Textures/$rel"
done
