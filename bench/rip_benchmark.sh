#!/usr/bin/env bash
# Times ripping a Video CD image of about 300 MB (one track: conversion,
# sector check and SHA-256 in one pass) against cat of its BIN file into the
# same folder, and takes the rip's peak memory. Prints a verdict for each
# goal: at most 1.5 times cat, under 32 MB. Run by hand; it is not part of the
# test suite.
#
# Usage: bench/rip_benchmark.sh [BUILD_FOLDER]   (default: build)
# MEGABYTES and ROUNDS change the image's size (300) and the rounds (5).
# The build folder must hold splicery-cli and the corpus tools. Needs ffmpeg and vcdimager.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
source "$repo/bench/common.sh"
cli=$build/cli/splicery-cli
rounds=${ROUNDS:-5}
megabytes=${MEGABYTES:-300}

require_tools "$cli"
command -v /usr/bin/time > /dev/null || { echo "missing /usr/bin/time" >&2; exit 1; }
command -v vcdimager > /dev/null || { echo "missing vcdimager" >&2; exit 1; }
command -v openssl > /dev/null || { echo "missing openssl" >&2; exit 1; }

work=$build/bench-rip-work
require_free_space $((megabytes * 1024 * 5))
rm -rf "$work"
mkdir -p "$work/out"
trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT

# A long stream from the corpus, authored as a one-track disc.
"$repo/bench/make_large_dat.sh" "$work/large.dat" "$megabytes" "$build" > /dev/null
"$cli" convert "$work/large.dat" "$work/large.mpg" > /dev/null
rm -f "$work/large.dat"
vcdimager --quiet --type=vcd2 --cue-file="$work/disc.cue" --bin-file="$work/disc.bin" "$work/large.mpg" > /dev/null
rm -f "$work/large.mpg"
bin=$work/disc.bin
cat "$bin" > /dev/null

copy=$work/out/copy.bin
ripped=$work/out/disc-track02.mpg
# GNU cat copies inside the kernel; dd copies through user space, as a rip
# must; the digest of the BIN alone is what hashing costs, whatever else.
cat_bin() { cat "$bin" > "$copy"; }
dd_bin() { dd if="$bin" of="$copy" bs=256k status=none; }
digest_bin() { openssl dgst -sha256 "$bin"; }
rip() { "$cli" rip "$work/disc.cue" --to "$work/out"; }

cat_times=""
dd_times=""
digest_times=""
rip_times=""
for _ in $(seq "$rounds"); do
  cat_times+=" $(seconds_writing "$copy" cat_bin)"
  dd_times+=" $(seconds_writing "$copy" dd_bin)"
  digest_times+=" $(seconds_writing "$copy" digest_bin)"
  rip_times+=" $(seconds_writing "$ripped" rip)"
done
cat_median=$(median "$cat_times")
rip_median=$(median "$rip_times")
ratio=$(awk -v a="$rip_median" -v b="$cat_median" 'BEGIN { printf "%.2f", a / b }')
peak_kb=$(/usr/bin/time -f %M "$cli" rip "$work/disc.cue" --to "$work/out" 2>&1 > /dev/null | tail -n 1)
rm -f "$ripped"

echo "image: BIN of $(stat -c %s "$bin") bytes, $rounds rounds, medians"
printf '%-10s %9s %9s\n' runner seconds "x cat"
printf '%-10s %9.3f %9.2f\n' cat "$cat_median" 1
for name in dd digest; do
  times_of=${name}_times
  m=$(median "${!times_of}")
  printf '%-10s %9.3f %9.2f\n' "$name" "$m" "$(awk -v a="$m" -v b="$cat_median" 'BEGIN { print a / b }')"
done
printf '%-10s %9.3f %9.2f\n' rip "$rip_median" "$ratio"
echo "rip peak memory: $((peak_kb / 1024)) MB"
speed=$(awk -v r="$ratio" 'BEGIN { print (r <= 1.5) ? "met" : "MISSED" }')
memory=$(awk -v k="$peak_kb" 'BEGIN { print (k < 32 * 1024) ? "met" : "MISSED" }')
echo "goal: rip within 1.5 x cat: $speed"
echo "goal: rip peak memory under 32 MB: $memory"
