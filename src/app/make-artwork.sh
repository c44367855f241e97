#!/bin/sh
# Draws the side image (a 24-bit bitmap of 92 x 362) and the program icon with ImageMagick.
# The results are committed; run this only to change the artwork.
set -eu
cd "$(dirname "$0")"
convert -size 92x362 gradient:'#0c1f4a'-'#138a9e' \
  -fill 'rgba(255,255,255,0.07)' -draw 'polygon 0,40 92,0 92,60 0,100' \
  -fill 'rgba(255,255,255,0.05)' -draw 'polygon 0,170 92,130 92,170 0,210' \
  -stroke '#e8f4f8' -strokewidth 2 -fill '#f2a541' -draw 'roundrectangle 18,232 46,260 4,4' \
  -fill '#5fc2d6' -draw 'roundrectangle 48,232 76,260 4,4' \
  -fill '#9ad17c' -draw 'roundrectangle 18,264 46,292 4,4' \
  -fill '#f2a541' -draw 'roundrectangle 48,264 76,292 4,4' \
  -fill '#5fc2d6' -draw 'roundrectangle 33,296 61,324 4,4' \
  -type TrueColor BMP3:SideImage.bmp
convert -size 32x32 xc:none -fill '#0c1f4a' -draw 'roundrectangle 0,0 31,31 5,5' \
  -fill '#f2a541' -draw 'rectangle 5,5 14,14' -fill '#5fc2d6' -draw 'rectangle 17,5 26,14' \
  -fill '#9ad17c' -draw 'rectangle 5,17 14,26' -fill '#f2a541' -draw 'rectangle 17,17 26,26' \
  \( +clone -resize 16x16 \) Setup.ico
