#!/usr/bin/env bash
# Writes a Video CD DAT file of about MEGABYTES whose clock and time stamps
# run on from its first sector to its last, as a disc's track does: a test
# picture and tone encoded by ffmpeg for an NTSC Video CD, authored by
# vcdimager, and the track's file taken from the image. (A track repeated
# by make_large_dat.sh starts its clock again at every repeat, which is
# what a join or the clock check then spends its time on.)
#
# Usage: bench/make_long_track.sh OUTPUT_DAT MEGABYTES BUILD_FOLDER
set -euo pipefail

output=$1
megabytes=$2
build=$(cd "$3" && pwd)
extract=$build/tests/corpus/extract_vcd_dats
for tool in ffmpeg vcdimager "$extract"; do
  command -v "$tool" > /dev/null || { echo "missing $tool" >&2; exit 1; }
done
work=$(mktemp -d "$(dirname "$output")/long-track.XXXXXX")
trap 'rm -rf "$work"' EXIT

# A Video CD track takes 75 sectors of 2352 bytes a second.
seconds=$(( megabytes * 1000000 / (75 * 2352) + 1 ))
ffmpeg -nostdin -v error -f lavfi -i "testsrc=size=352x240:rate=30000/1001:duration=$seconds" \
  -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=$seconds" -target ntsc-vcd "$work/track.mpg"
(cd "$work" && vcdimager -t vcd2 -c image.cue -b image.bin track.mpg > vcdimager.log 2>&1) ||
  { cat "$work/vcdimager.log" >&2; exit 1; }
"$extract" "$work/image.bin" "$work/dats" > /dev/null
mv "$work/dats/AVSEQ01.DAT" "$output"
