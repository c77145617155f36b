#!/usr/bin/env bash
# Measures the pictures a frame-exact cut encodes again against ffmpeg
# encoding the whole source again at the source's own video rate: for each
# case of a grid of streams made here by ffmpeg, the PSNR of each re-encoded
# picture against the source's own decoded picture, ours and the peer's on
# the same pictures, their mean and their lowest. Prints a verdict per case:
# met when our mean and our lowest are each at least the peer's.
# Run by hand; it is not part of the test suite.
#
# Usage: bench/frame_exact_quality.sh [BUILD_FOLDER]   (default: build)
# CASES (a pattern of case names, default all) picks cases.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
source "$repo/bench/common.sh"
cli=$build/cli/splicery-cli
require_tools "$cli"
command -v ffmpeg > /dev/null || { echo "missing ffmpeg" >&2; exit 1; }
pattern=${CASES:-.}

work=$build/bench-frame-exact-quality
rm -rf "$work"
mkdir -p "$work"
trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT

seconds=16
grain24="testsrc2=size=320x240:rate=24000/1001:duration=$seconds,noise=alls=30:allf=t"
pal_grain="testsrc2=size=352x288:rate=25:duration=$seconds,noise=alls=24:allf=t"
plain30="testsrc2=size=320x240:rate=30000/1001:duration=$seconds"
ntsc_vcd="testsrc2=size=352x240:rate=30000/1001:duration=$seconds"
motion="mandelbrot=size=352x240:rate=30000/1001:end_scale=0.001:end_pts=300,trim=duration=$seconds"
dark="testsrc2=size=352x240:rate=30000/1001:duration=$seconds,eq=brightness=-0.3:contrast=0.5,noise=alls=8:allf=t"
scene="testsrc2=size=352x240:rate=30000/1001:duration=3.5[a];\
mandelbrot=size=352x240:rate=30000/1001,trim=duration=$((seconds - 3))[b];[a][b]concat=n=2:v=1:a=0"
cbr() { echo "-c:v mpeg1video -b:v $1 -minrate $1 -maxrate $1 -bufsize 327680 -g $2 -bf 2 -an -f mpeg"; }

# name | lavfi video | ffmpeg's output options | first | last
cases=(
  "grain24-7-120|$grain24|$(cbr 1500k 12)|7|120"
  "grain24-91-358|$grain24|$(cbr 1500k 12)|91|358"
  "pal-vcd-grain-40-200|$pal_grain|-target pal-vcd -bf 2 -g 12|40|200"
  "pal-vcd-grain-5-17|$pal_grain|-target pal-vcd -bf 2 -g 12|5|17"
  "plain30-550k-108-135|$plain30|$(cbr 550k 15)|108|135"
  "plain30-550k-37-250|$plain30|$(cbr 550k 15)|37|250"
  "ntsc-vcd-clean-40-200|$ntsc_vcd|-target ntsc-vcd|40|200"
  "ntsc-vcd-clean-on-i-36-200|$ntsc_vcd|-target ntsc-vcd|36|200"
  "ntsc-vcd-motion-22-190|$motion|-target ntsc-vcd|22|190"
  "ntsc-vcd-dark-50-170|$dark|-target ntsc-vcd|50|170"
  "ntsc-vcd-scene-100-300|$scene|-target ntsc-vcd|100|300"
  "vbr-q4-31-200|$plain30|-c:v mpeg1video -q:v 4 -g 15 -bf 2 -an -f mpeg|31|200"
  "low-rate-300k-16-160|$grain24|$(cbr 300k 12)|16|160"
)

# The source's video rate in bit/s: its sequence header's, or where that
# marks a variable rate, its video bytes over its time.
video_rate() {
  local rate
  rate=$(ffprobe -v error -select_streams v:0 -show_entries stream=bit_rate -of csv=p=0 "$1")
  if [ -z "$rate" ] || [ "$rate" = "N/A" ] || [ "$rate" -ge 104857200 ]; then
    local duration
    duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$1")
    ffprobe -v error -select_streams v:0 -show_entries packet=size -of csv=p=0 "$1" |
      awk -v seconds="$duration" '{ bytes += $1 } END { printf "%d\n", bytes * 8 / seconds }'
  else
    echo "$rate"
  fi
}

# The PSNR (average of the planes, as ffmpeg's psnr filter gives it) of each
# picture of $1 against picture N of $2, from picture $3 of $2 on.
psnr_from() {
  ffmpeg -nostdin -v error -i "$1" -i "$2" -lavfi \
    "[1:v]trim=start_frame=$3,setpts=PTS-STARTPTS[ref];[0:v]setpts=PTS-STARTPTS[test];[test][ref]psnr=stats_file=-" \
    -f null - | sed -E 's/.*n:([0-9]+) .*psnr_avg:([0-9.inf]+).*/\1 \2/'
}

# Mean and lowest of the PSNRs whose picture number ($1 of each line, from 1)
# less one plus $offset lies in the runs given as "first last" pairs.
summarize() {
  awk -v offset="$1" -v runs="$2" 'BEGIN { n = split(runs, r, " ") }
    { picture = $1 - 1 + offset
      for (i = 1; i < n; i += 2) if (picture >= r[i] && picture <= r[i + 1]) {
        value = ($2 == "inf") ? 99 : $2; sum += value; count += 1
        if (count == 1 || value < low) low = value } }
    END { if (count) printf "%.1f %.1f %d\n", sum / count, low, count; else print "- - 0" }'
}

printf '%-28s %9s %8s %14s %14s  %s\n' case "rate" pictures "ours mean/low" "peer mean/low" verdict
met=0
missed=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name video options first last <<< "$entry"
  [[ $name =~ $pattern ]] || continue
  source=$work/$name.mpg
  # shellcheck disable=SC2086
  ffmpeg -nostdin -v error -y -f lavfi -i "$video" -f lavfi -i "sine=sample_rate=44100:duration=$seconds" \
    $options -shortest "$source" 2> "$work/$name.log"
  rate=$(video_rate "$source")
  rm -f "$work/ours.mpg"
  log=$("$cli" cut "$source" "$work/ours.mpg" --start "$first" --end "$last" --frame-exact)
  runs=$(echo "$log" | sed -nE 's/.*re-encoded (.*), copied.*/\1/p' | sed -E 's/ and / /g; s/-/ /g')
  [ -n "$runs" ] && [ "$runs" != nothing ] || { printf '%-28s nothing re-encoded\n' "$name"; continue; }
  # A Video CD's buffer, or one that holds a quarter of a second at a higher rate.
  buffer=$(( rate / 4 > 327680 ? rate / 4 : 327680 ))
  ffmpeg -nostdin -v error -y -i "$source" -an -c:v mpeg1video -b:v "$rate" -minrate "$rate" -maxrate "$rate" \
    -bufsize "$buffer" -g 12 -bf 2 -f mpeg "$work/peer.mpg" 2> "$work/peer.log"
  read -r ours_mean ours_low count < <(psnr_from "$work/ours.mpg" "$source" "$first" | summarize "$first" "$runs")
  read -r peer_mean peer_low _ < <(psnr_from "$work/peer.mpg" "$source" 0 | summarize 0 "$runs")
  verdict=$(awk -v om="$ours_mean" -v ol="$ours_low" -v pm="$peer_mean" -v pl="$peer_low" \
    'BEGIN { print (om >= pm && ol >= pl) ? "met" : "MISSED" }')
  [ "$verdict" = met ] && met=$((met + 1)) || missed=$((missed + 1))
  printf '%-28s %9s %8s %14s %14s  %s\n' "$name" "$rate" "$count" "$ours_mean/$ours_low" "$peer_mean/$peer_low" "$verdict"
done
echo "verdict: frame-exact quality met on $met cases, missed on $missed"
