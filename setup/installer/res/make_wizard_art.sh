#!/usr/bin/env bash
# Draws the installer's pictures (beside this script) with ImageMagick, in
# the launcher's colours, from the launcher's own icon art:
#   wizard.bmp (164x314): the side picture of the first and last pages;
#   header.bmp (150x57):  the picture at the right of every other page's header.
# NSIS takes 24-bit BMP files only. Run it again after changing the art or the
# icon; the pictures are committed.
set -euo pipefail
cd "$(dirname "$0")"
convert=/usr/bin/convert
icon=../../../launcher/res/launcher.ico
fonts=/usr/share/fonts/truetype/open-sans
background="#0C1118"  # the launcher's canvas
bright="#ECF4F7"      # its bright text
accent="#5BE8DA"      # its accent
muted="#98ADB9"       # its muted text
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The icon's 128- and 48-pixel images.
"$convert" "$icon[4]" "PNG32:$tmp/emblem-128.png"
"$convert" "$icon[2]" "PNG32:$tmp/emblem-48.png"

"$convert" -size 164x314 "xc:$background" \
  -fill "$accent" -draw "rectangle 18,28 42,29" \
  "$tmp/emblem-128.png" -geometry +18+54 -composite \
  -font "$fonts/OpenSans-Bold.ttf" -pointsize 21 -fill "$bright" -annotate +18+224 "QUELLMARK" \
  -font "$fonts/OpenSans-Semibold.ttf" -pointsize 11 -kerning 4 -fill "$accent" -annotate +19+246 "VANTOREL" \
  -font "$fonts/OpenSans-Regular.ttf" -pointsize 9 -kerning 0 -fill "$muted" -annotate +18+290 "Built on your PC" \
  -type TrueColor "BMP3:wizard.bmp"

"$convert" -size 150x57 "xc:$background" \
  "$tmp/emblem-48.png" -geometry +5+5 -composite \
  -font "$fonts/OpenSans-Bold.ttf" -pointsize 11 -fill "$bright" -annotate +60+27 "QUELLMARK" \
  -font "$fonts/OpenSans-Semibold.ttf" -pointsize 7 -kerning 2 -fill "$accent" -annotate +61+40 "VANTOREL" \
  -type TrueColor "BMP3:header.bmp"
