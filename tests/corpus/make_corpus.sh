#!/usr/bin/env bash
# Makes the real-material test corpus in OUTPUT_FOLDER: five short MPEG-1
# program streams (NTSC and PAL Video CD, a 320x240 23.976 fps film stream
# with 4096-byte packs and its own mux rate, an NTSC stream with B
# pictures, and one of the generic muxer at a variable rate), a Video CD
# image authored from the two Video CD streams, and that disc's MPEGAV DAT
# files as a copy from a mounted disc gives them. The exact
# cut's grid of other muxers' streams is made by tests/grid.
#
# Usage: make_corpus.sh OUTPUT_FOLDER EXTRACT_VCD_DATS_PROGRAM
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "Usage: $0 OUTPUT_FOLDER EXTRACT_VCD_DATS_PROGRAM" >&2
  exit 64
fi
out=$1
extract_vcd_dats=$2

source "$(dirname "$(realpath "$0")")/start_material.sh"
start_material "$out" ffmpeg ffprobe vcdimager

seconds=4
# ffmpeg's own notes (the film stream's audio packets overrun the muxer's
# audio buffer model) go to a log, so that only a failure stops the script.
encode() {
  ffmpeg -nostdin -hide_banner -loglevel warning -y "$@" >> encode.log 2>&1
}

encode -f lavfi -i "testsrc2=size=352x240:rate=30000/1001" -f lavfi -i "sine=frequency=440:sample_rate=44100" \
  -t "$seconds" -target ntsc-vcd ntsc-vcd.mpg
encode -f lavfi -i "testsrc2=size=352x288:rate=25" -f lavfi -i "sine=frequency=523:sample_rate=44100" \
  -t "$seconds" -target pal-vcd pal-vcd.mpg
# Packed by the "vcd" muxer, which starts every packet with a pack header: the
# generic "mpeg" muxer writes one only every two seconds, so no pack would start
# an intra picture. Constant video bit rate and a mux rate at the stream's real
# rate, so that frame positions estimated from the mux rate land near the right frames.
encode -f lavfi -i "testsrc2=size=320x240:rate=24000/1001" -f lavfi -i "sine=frequency=659:sample_rate=48000" \
  -t "$seconds" -f vcd -c:v mpeg1video -b:v 1500k -minrate 1500k -maxrate 1500k -bufsize 327680 -g 12 \
  -c:a mp2 -b:a 128k -packetsize 4096 -muxrate 1688000 film.mpg
# Two B pictures between anchors, in open groups of pictures whose first
# B pictures refer to the group before.
encode -f lavfi -i "testsrc2=size=352x240:rate=30000/1001" -f lavfi -i "sine=frequency=392:sample_rate=44100" \
  -t "$seconds" -target ntsc-vcd -bf 2 -g 15 bframes.mpg

# The generic muxer's program stream at a variable rate: a fixed quantiser,
# B pictures in open groups, pack headers far apart.
encode -f lavfi -i "testsrc2=size=352x240:rate=30000/1001" -f lavfi -i "sine=frequency=349:sample_rate=48000" \
  -t "$seconds" -f mpeg -c:v mpeg1video -q:v 4 -bf 2 -g 15 -c:a mp2 -b:a 192k generic.mpg

vcdimager --type=vcd2 --cue-file=vcd.cue --bin-file=vcd.bin ntsc-vcd.mpg pal-vcd.mpg > vcdimager.log 2>&1
# AVSEQ01.DAT holds the NTSC stream, AVSEQ02.DAT the PAL one.
"$extract_vcd_dats" vcd.bin MPEGAV
