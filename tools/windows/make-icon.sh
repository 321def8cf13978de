#!/bin/bash
# Writes packaging/windows/holelayout.ico, the icon of the Windows program
# and its Start-menu entry, from packaging/icons: the drawn 16 and 32 pixel
# pictures as they are, and 48 and 256 pixels rendered from the SVG. Run it
# after changing an icon and commit the result; the build uses the committed
# file. The same pictures give the same bytes: no time or name goes in.
#
# Usage: tools/windows/make-icon.sh   (needs ImageMagick: Debian package imagemagick)
set -euo pipefail
cd "$(dirname "$0")/../.."
icons=packaging/icons
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# ImageMagick's own scratch files (it leaves some behind) go in ours.
export MAGICK_TMPDIR=$scratch
for size in 48 256; do
    # Rendered large, then scaled down: smooth edges at every size.
    convert -background none -density 1536 "$icons/holelayout.svg" -resize "${size}x${size}" \
        -strip "PNG32:$scratch/$size.png"
done
# ImageMagick keeps 256 pixels as PNG inside the icon, the smaller ones as
# bitmaps, which every Windows reads; -strip keeps out the times it would
# otherwise write into the PNG.
convert "$icons/holelayout-16.png" "$icons/holelayout-32.png" "$scratch/48.png" "$scratch/256.png" \
    -strip -define png:exclude-chunks=date,time packaging/windows/holelayout.ico
echo "Wrote packaging/windows/holelayout.ico"
