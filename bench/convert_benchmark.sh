#!/usr/bin/env bash
# Times a DAT-to-MPEG conversion of about 300 MB against a plain file copy and
# two peers, and a cut from the middle against a copy of the part it takes.
# Run by hand; it is not part of the test suite.
#
# Usage: bench/convert_benchmark.sh [BUILD_FOLDER]   (default: build)
# The build folder must hold splicery-cli and the corpus tools
# (cmake --build BUILD_FOLDER). Needs ffmpeg, vcdimager and /usr/bin/time.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
cli=$build/cli/splicery-cli
extract=$build/tests/corpus/extract_vcd_dats
rounds=${ROUNDS:-5}
target_megabytes=300

for tool in "$cli" "$extract"; do
  [ -x "$tool" ] || { echo "missing $tool: build $build first" >&2; exit 1; }
done
for tool in ffmpeg vcdimager cdxa2mpeg /usr/bin/time; do
  command -v "$tool" > /dev/null || { echo "missing $tool" >&2; exit 1; }
done

work=$build/bench-work
# Source, one target at a time and the corpus: about three times the source.
needed_kb=$((target_megabytes * 1024 * 3))
free_kb=$(df -Pk "$build" | awk 'NR == 2 { print $4 }')
if [ "$free_kb" -lt "$needed_kb" ]; then
  echo "need $((needed_kb / 1024)) MB free in $build, have $((free_kb / 1024)) MB" >&2
  exit 1
fi
rm -rf "$work"
mkdir -p "$work"
trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT

# --- The source: about 300 MB of Video CD sectors.
src=$work/source.dat
"$repo/bench/make_large_dat.sh" "$src" "$target_megabytes" "$build"
src_bytes=$(stat -c %s "$src")

# --- Into the page cache, and check that it stayed there.
cat "$src" > /dev/null
cat "$src" > /dev/null
cached=$(fincore -b -n -o RES "$src" 2>/dev/null | tr -d ' ' || echo "?")

dst=$work/target.mpg
seconds_of() {
  local started=$EPOCHREALTIME
  "$@" > /dev/null 2>&1
  local status=$?
  local ended=$EPOCHREALTIME
  rm -f "$dst"
  # Every run starts with no dirty pages left behind by the one before.
  sync
  [ $status -eq 0 ] || { echo "failed ($status): $*" >&2; exit 1; }
  echo "$started $ended" | awk '{ printf "%.4f\n", $2 - $1 }'
}
# GNU cat copies inside the kernel (copy_file_range); dd copies through user space.
copy_whole() { cat "$src" > "$dst"; }
copy_through_user_space() { dd if="$src" of="$dst" bs=1M status=none; }
cli_convert() { "$cli" convert "$src" "$dst"; }
cdxa_convert() { cdxa2mpeg -q "$src" "$dst"; }
ffmpeg_convert() { ffmpeg -nostdin -v error -y -i "$src" -c copy -f mpeg "$dst"; }

# The cut: the middle third, against dd of the byte range it copies.
total_frames=$("$cli" info "$src" | sed -n 's/.*Total Frames: //p')
cut_start=$((total_frames / 3))
cut_end=$((2 * total_frames / 3))
start_position=$("$cli" cut "$src" "$dst" --start $cut_start --end $cut_end | sed -n 's/.*Start Position: //p')
rm -f "$dst"
end_position=$(( (cut_end + 1) * src_bytes / total_frames ))
# Whole sectors after the 44-byte RIFF header.
end_position=$(( 44 + (end_position - 44) / 2352 * 2352 ))
cli_cut() { "$cli" cut "$src" "$dst" --start $cut_start --end $cut_end; }
copy_part() {
  dd if="$src" of="$dst" bs=1M iflag=skip_bytes,count_bytes skip="$start_position" \
     count=$((end_position - start_position)) status=none
}

names=(cat dd splicery-cli cdxa2mpeg ffmpeg dd-part splicery-cut)
runs=(copy_whole copy_through_user_space cli_convert cdxa_convert ffmpeg_convert copy_part cli_cut)
declare -A times
for ((round = 0; round < rounds; ++round)); do
  # Rotate the order each round, so no runner always goes first.
  for ((k = 0; k < ${#runs[@]}; ++k)); do
    i=$(( (k + round) % ${#runs[@]} ))
    times[${names[$i]}]+="$(seconds_of "${runs[$i]}") "
  done
done
median() { tr ' ' '\n' <<< "$1" | grep -v '^$' | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

peak_kb=$(/usr/bin/time -v "$cli" convert "$src" "$dst" 2>&1 > /dev/null | awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }')
rm -f "$dst"

echo "source: $src_bytes bytes ($(( (src_bytes - 44) / 2352 )) sectors; $cached bytes in page cache), $rounds rounds, medians"
printf '%-14s %9s %9s\n' runner seconds "x cat"
floor=$(median "${times[cat]}")
for name in cat dd splicery-cli cdxa2mpeg ffmpeg; do
  m=$(median "${times[$name]}")
  printf '%-14s %9.3f %9.2f\n' "$name" "$m" "$(awk -v a="$m" -v b="$floor" 'BEGIN { print a / b }')"
done
part_floor=$(median "${times[dd-part]}")
echo "cut of frames $cut_start..$cut_end (bytes $start_position..$end_position)"
printf '%-14s %9s %9s\n' runner seconds "x dd"
for name in dd-part splicery-cut; do
  m=$(median "${times[$name]}")
  printf '%-14s %9.3f %9.2f\n' "$name" "$m" "$(awk -v a="$m" -v b="$part_floor" 'BEGIN { print a / b }')"
done
echo "splicery-cli convert peak memory: $peak_kb kB"

cli_median=$(median "${times[splicery-cli]}")
verdict() { if awk "BEGIN { exit !($1) }"; then echo "met"; else echo "MISSED"; fi; }
echo "goal: conversion within 1.2 x cat: $(verdict "$cli_median <= 1.2 * $floor")"
echo "goal: faster than cdxa2mpeg and ffmpeg: $(verdict "$cli_median < $(median "${times[cdxa2mpeg]}") && $cli_median < $(median "${times[ffmpeg]}")")"
echo "goal: peak memory under 16 MB: $(verdict "$peak_kb < 16384")"
