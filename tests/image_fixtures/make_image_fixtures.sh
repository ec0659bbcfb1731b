#!/usr/bin/env bash
# Writes the image fixtures of the tests into DIR: files of every kind the image statements load,
# each of known colours and size, and damaged copies for the resources that must be refused.
#
#   make_image_fixtures.sh DIR
set -euo pipefail
dir="$1"
mkdir -p "$dir"
cd "$dir"

# Bitmaps: 40 x 30, the left half red, the right half blue (plain rows, 24 bits); 40 x 24 magenta
# in 8-bit run-length rows; and 20 x 10 green with the newer, longer header.
convert -size 20x30 xc:'#FF0000' -size 20x30 xc:'#0000FF' +append BMP3:split.bmp
convert -size 40x24 xc:'#FF00FF' -type Palette -compress RLE BMP3:rle.bmp
convert -size 20x10 xc:'#00FF00' BMP:long_header.bmp
# An icon of 32 x 32 green (with a 16 x 16 one), and a cursor of 32 x 32 yellow with its hotspot
# at 5,7. The converter writes cursors as icons: the file's type and the hotspot fields are set
# by hand.
convert -size 32x32 xc:'#00FF00' \( +clone -resize 16x16 \) icon.ico
convert -size 32x32 xc:'#FFFF00' cursor.cur
printf '\x02' | dd of=cursor.cur bs=1 seek=2 conv=notrunc status=none
printf '\x05\x00\x07\x00' | dd of=cursor.cur bs=1 seek=10 conv=notrunc status=none
# Pictures: JPEG 64 x 48, GIF 50 x 40, PNG 30 x 20, each of one colour, recorded at 96 pixels an
# inch.
convert -size 64x48 xc:'#2060C0' -density 96 -units PixelsPerInch -quality 95 photo.jpg
convert -size 50x40 xc:'#C02020' picture.gif
convert -size 30x20 xc:'#20C020' -density 96 -units PixelsPerInch picture.png

# Damaged resources: a bitmap cut in its rows (without its file header, as resources hold them)
# and a JPEG cut in its scan.
tail -c +15 split.bmp | head -c 1000 > cut_rows.dib
head -c 200 photo.jpg > cut_photo.jpg
# An icon group that names an image no resource holds (id 0x7777).
printf '\x00\x00\x01\x00\x01\x00\x20\x20\x00\x00\x01\x00\x20\x00\xa8\x10\x00\x00\x77\x77' > missing_image_group.bin
