#!/usr/bin/env bash
# Makes in OUTPUT_FOLDER one short program stream per line of TABLE (a grid
# of muxer, picture and audio rates, stream order, B pictures, packet size
# and mux rate; see small_grid.txt), NAME.mpg, from ffmpeg's test sources.
#
# Usage: make_grid_streams.sh TABLE OUTPUT_FOLDER
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "Usage: $0 TABLE OUTPUT_FOLDER" >&2
  exit 64
fi
table=$(realpath "$1")
out=$2

source "$(dirname "$(realpath "$0")")/../corpus/start_material.sh"
start_material "$out" ffmpeg ffprobe

seconds=3

# make_stream NAME MUXER VIDEO PICTURE_RATE AUDIO_RATE ORDER BFRAMES GOP PACKET_SIZE MUX_RATE
make_stream() {
  local name=$1 muxer=$2 video=$3 rate=$4 audio_rate=$5 order=$6 bframes=$7 gop=$8 packet=$9 mux_rate=${10}
  local size=352x240
  case $rate in 25 | 50) size=352x288 ;; esac
  local inputs=(-f lavfi -i "testsrc2=size=$size:rate=$rate")
  local videos=(-map 0:v)
  if [ "$video" = mpeg1+second ]; then
    inputs+=(-f lavfi -i "testsrc2=size=176x144:rate=$rate")
    videos+=(-map 1:v)
  fi
  local audio_input=$((${#videos[@]} / 2))
  inputs+=(-f lavfi -i "sine=frequency=440:sample_rate=$audio_rate")
  local maps=("${videos[@]}" -map "$audio_input:a")
  [ "$order" = audio-first ] && maps=(-map "$audio_input:a" "${videos[@]}")

  local codec=mpeg1video
  [ "$video" = mpeg2 ] && codec=mpeg2video
  local format=(-f "$muxer" -c:v "$codec" -b:v 1150k -c:a mp2 -b:a 128k -ar "$audio_rate")
  case $muxer in ntsc-vcd | pal-vcd) format=(-target "$muxer") ;; esac
  [ "$bframes" != - ] && format+=(-bf "$bframes")
  [ "$gop" != - ] && format+=(-g "$gop")
  [ "$packet" != - ] && format+=(-packetsize "$packet")
  [ "$mux_rate" != - ] && format+=(-muxrate "$mux_rate")

  # ffmpeg's notes (buffer underflows of the long packets) go to a log, so
  # that only a failure stops the script.
  echo "$name: ${maps[*]} ${format[*]}" >> encode.log
  ffmpeg -nostdin -hide_banner -loglevel warning -y "${inputs[@]}" -t "$seconds" "${maps[@]}" "${format[@]}" \
    "$name.mpg" >> encode.log 2>&1
}

while read -r -a columns; do
  [ ${#columns[@]} -eq 0 ] || [[ ${columns[0]} == \#* ]] && continue
  make_stream "${columns[@]}"
done < "$table"
