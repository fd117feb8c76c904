#!/usr/bin/env bash
# Draws the launcher icon (launcher.ico beside this script) with ImageMagick:
# the window's title art, nested frames with a cut top-right corner in the
# teal ramp ending in the accent colour, on the dark canvas colour. Each size
# is drawn on its own, not scaled down from the largest, so the small ones
# stay sharp. Run it again after changing the art; the .ico is committed.
set -euo pipefail
cd "$(dirname "$0")"
convert=/usr/bin/convert
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

frames=("#1A3C42" "#214D53" "#285E64" "#2F6F75" "#36808A" "#5BE8DA")
images=()
for size in 16 32 48 64 128 256; do
  s=$(awk "BEGIN{print $size/256}")
  # Frame k of six: inset 14+13k on a 256 grid, corner cut 50-6k.
  draw=()
  count=6
  first=0
  if [ "$size" -le 32 ]; then first=3; fi  # small icons keep only the inner frames
  for k in $(seq $first $((count - 1))); do
    inset=$(awk "BEGIN{print (18 + 15*$k) * $s}")
    far=$(awk "BEGIN{print (238 - 15*$k) * $s}")
    cut=$(awk "BEGIN{print (56 - 7*$k) * $s}")
    width=$(awk "BEGIN{w = ($k == 5 ? 12 : 8) * $s; if (w < 1.2) w = 1.2; print w}")
    draw+=(-stroke "${frames[$k]}" -strokewidth "$width" -fill none
           -draw "polygon $inset,$inset $(awk "BEGIN{print $far-$cut}"),$inset $far,$(awk "BEGIN{print $inset+$cut}") $far,$far $inset,$far")
  done
  radius=$(awk "BEGIN{print 36*$s}")
  "$convert" -size ${size}x${size} xc:none -fill "#0C1118" \
    -draw "roundrectangle 0,0 $((size - 1)),$((size - 1)) $radius,$radius" \
    "${draw[@]}" -depth 8 "PNG32:$tmp/icon-$size.png"
  images+=("$tmp/icon-$size.png")
done
"$convert" "${images[@]}" launcher.ico
