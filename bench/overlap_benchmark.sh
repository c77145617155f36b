#!/usr/bin/env bash
# Times the overlap finder on two discs of one film whose windows are a full
# minute each (Video CD NTSC: 1798 pictures a window), against ffmpeg decoding
# the same two minutes of video, and prints a verdict on the goal of 2 seconds.
# Run by hand; it is not part of the test suite.
#
# Usage: bench/overlap_benchmark.sh [BUILD_FOLDER]   (default: build)
# ROUNDS changes the rounds (5). The build folder must hold bench/overlap_timer.
# Needs ffmpeg.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
source "$repo/bench/common.sh"
timer=$build/bench/overlap_timer
rounds=${ROUNDS:-5}

require_tools "$timer"
work=$(mktemp -d "$build/overlap-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The film: a moving test pattern. Disc 1 holds its first 65 seconds as a Video
# CD track; disc 2, encoded apart with other settings, starts 5 seconds before
# disc 1 ends and runs 65 seconds.
film=testsrc2=size=352x240:rate=30000/1001
frames() { echo "trim=start_frame=$1:end_frame=$2,setpts=PTS-STARTPTS"; }
ffmpeg -nostdin -v error -y -f lavfi -i "$film" -f lavfi -i "sine=frequency=440:duration=65" \
  -vf "$(frames 0 1948)" -target ntsc-vcd "$work/disc1.mpg"
ffmpeg -nostdin -v error -y -f lavfi -i "$film" -vf "$(frames 1798 3746)" \
  -c:v mpeg1video -b:v 1000k -g 12 -bf 2 -an -f mpeg "$work/disc2.mpg"
echo "discs: 1948 pictures each; disc 2 repeats disc 1's pictures 1798-1947"

seconds_of() {
  local started=$EPOCHREALTIME
  "$@" > /dev/null
  local ended=$EPOCHREALTIME
  echo "$started $ended" | awk '{ printf "%.4f\n", $2 - $1 }'
}
# The reference: ffmpeg decoding the last minute of disc 1 and the first of disc 2, one at a time.
ffmpeg_windows() {
  ffmpeg -nostdin -v error -ss 5.005 -i "$work/disc1.mpg" -map 0:v -f null - &&
    ffmpeg -nostdin -v error -i "$work/disc2.mpg" -t 60.06 -map 0:v -f null -
}

"$timer" "$work/disc1.mpg" "$work/disc2.mpg" 1 | head -1
finder=$("$timer" "$work/disc1.mpg" "$work/disc2.mpg" "$rounds" | sed -n 's/^seconds: //p')
times=""
for ((round = 0; round < rounds; ++round)); do times+="$(seconds_of ffmpeg_windows) "; done
reference=$(median "$times")

echo "$rounds rounds, medians"
printf '%-22s %9s %9s\n' runner seconds "x ffmpeg"
printf '%-22s %9.3f %9.2f\n' "ffmpeg (decode both)" "$reference" 1
printf '%-22s %9.3f %9.2f\n' "overlap finder" "$finder" "$(awk -v a="$finder" -v b="$reference" 'BEGIN { print a / b }')"
verdict() { if awk "BEGIN { exit !($1) }"; then echo "met"; else echo "MISSED"; fi; }
echo "goal: the overlap of two 60-second windows within 2 s: $(verdict "$finder <= 2")"
