#!/usr/bin/env bash
# Times a DAT-to-MPEG conversion of about 300 MB and the copy of a plain MPEG
# file of that size against a plain file copy and two peers, a cut from the
# middle against a copy of the part it takes, the window's write against the
# command line's, and the cost per megabyte from 30 MB to 2 GB. Prints a
# verdict for every goal. Run by hand; it is not part of the test suite.
#
# Usage: bench/convert_benchmark.sh [BUILD_FOLDER]   (default: build)
# The build folder must hold splicery-cli and the corpus tools
# (cmake --build BUILD_FOLDER). Needs ffmpeg, vcdimager and /usr/bin/time.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
source "$repo/bench/common.sh"
cli=$build/cli/splicery-cli
extract=$build/tests/corpus/extract_vcd_dats
rounds=${ROUNDS:-5}
target_megabytes=300

require_tools "$cli" "$extract"
for tool in ffmpeg vcdimager cdxa2mpeg /usr/bin/time; do
  command -v "$tool" > /dev/null || { echo "missing $tool" >&2; exit 1; }
done

work=$build/bench-work
# Sources of 300 MB (DAT and plain), 30 MB and 2 GB (sparse, but its target is
# not), one target at a time and the corpus.
require_free_space $((target_megabytes * 1024 * 4 + 2200 * 1024))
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
seconds_of() { seconds_writing "$dst" "$@"; }
# GNU cat copies inside the kernel (copy_file_range); dd copies through user space.
copy_whole() { cat "$src" > "$dst"; }
copy_through_user_space() { dd if="$src" of="$dst" bs=1M status=none; }
cli_convert() { "$cli" convert "$src" "$dst"; }
plain=$work/source.mpg
"$cli" convert "$src" "$plain" > /dev/null
cat "$plain" > /dev/null
copy_plain_whole() { cat "$plain" > "$dst"; }
cli_copy_plain() { "$cli" convert "$plain" "$dst"; }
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

names=(cat dd splicery-cli cdxa2mpeg ffmpeg dd-part splicery-cut cat-plain splicery-plain)
runs=(copy_whole copy_through_user_space cli_convert cdxa_convert ffmpeg_convert copy_part cli_cut copy_plain_whole
      cli_copy_plain)
declare -A times
for ((round = 0; round < rounds; ++round)); do
  # Rotate the order each round, so no runner always goes first.
  for ((k = 0; k < ${#runs[@]}; ++k)); do
    i=$(( (k + round) % ${#runs[@]} ))
    times[${names[$i]}]+="$(seconds_of "${runs[$i]}") "
  done
done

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

plain_floor=$(median "${times[cat-plain]}")
plain_median=$(median "${times[splicery-plain]}")
echo "plain source: $(stat -c %s "$plain") bytes"
printf '%-14s %9.3f %9.2f\n' cat "$plain_floor" 1
printf '%-14s %9.3f %9.2f\n' splicery-cli "$plain_median" "$(awk -v a="$plain_median" -v b="$plain_floor" 'BEGIN { print a / b }')"

# The window's write of the same DAT, when the window is built.
window=$build/bench/window_conversion_timing
window_median=
if [ -x "$window" ]; then
  window_times=
  for ((round = 0; round < rounds; ++round)); do
    window_times+="$(QT_QPA_PLATFORM=offscreen "$window" "$src" "$dst" 2> /dev/null | sed -n 's/write seconds: //p') "
    rm -f "$dst"
    sync
  done
  window_median=$(median "$window_times")
  echo "window write   $window_median s"
fi

# Seconds per megabyte of a conversion at three sizes: the head of the DAT
# (30 MB), the whole of it, and the DAT made sparse up to 2 GiB - 1.
small=$work/small.dat
"$repo/bench/make_large_dat.sh" "$small" 30 "$build"
cat "$small" > /dev/null
huge=$work/huge.dat
cp --sparse=always "$src" "$huge"
truncate -s $((2147483647)) "$huge"
# A plain file copy of the same three, for what any process and the machine
# add at each size (a process's start weighs on 30 MB, write-back on 2 GB).
per_megabyte() {
  local runner=$1 file=$2 count=$3 list=
  for ((round = 0; round < count; ++round)); do list+="$(seconds_of "$runner" "$file") "; done
  awk -v s="$(median "$list")" -v b="$(stat -c %s "$file")" 'BEGIN { printf "%.5f\n", s / (b / 1048576) }'
}
convert_file() { "$cli" convert "$1" "$dst"; }
copy_file() { cat "$1" > "$dst"; }
small_cost=$(per_megabyte convert_file "$small" "$rounds")
large_cost=$(per_megabyte convert_file "$src" "$rounds")
huge_cost=$(per_megabyte convert_file "$huge" 3)
small_copy=$(per_megabyte copy_file "$small" "$rounds")
large_copy=$(per_megabyte copy_file "$src" "$rounds")
huge_copy=$(per_megabyte copy_file "$huge" 3)
rm -f "$huge"
echo "seconds per MB: 30 MB $small_cost, 300 MB $large_cost, 2 GiB - 1 $huge_cost"
echo "cat, per MB:    30 MB $small_copy, 300 MB $large_copy, 2 GiB - 1 $huge_copy"

cli_median=$(median "${times[splicery-cli]}")
cut_median=$(median "${times[splicery-cut]}")
verdict() { if awk "BEGIN { exit !($1) }"; then echo "met"; else echo "MISSED"; fi; }
echo "goal: DAT conversion within 1.1 x cat: $(verdict "$cli_median <= 1.1 * $floor")"
echo "goal: plain copy within 1.1 x cat: $(verdict "$plain_median <= 1.1 * $plain_floor")"
echo "goal: middle cut within 1.1 x dd of its bytes: $(verdict "$cut_median <= 1.1 * $part_floor")"
echo "goal: faster than cdxa2mpeg and ffmpeg: $(verdict "$cli_median < $(median "${times[cdxa2mpeg]}") && $cli_median < $(median "${times[ffmpeg]}")")"
echo "goal: peak memory under 16 MB: $(verdict "$peak_kb < 16384")"
if [ -n "$window_median" ]; then
  echo "goal: window write within 1.1 x the command line: $(verdict "$window_median <= 1.1 * $cli_median")"
fi
# Flat: no size costs more than 1.25 x the cheapest per megabyte.
echo "goal: cost per MB flat from 30 MB to 2 GB: $(verdict "$(printf '%s\n' "$small_cost" "$large_cost" "$huge_cost" | sort -g | sed -n '3p') <= 1.25 * $(printf '%s\n' "$small_cost" "$large_cost" "$huge_cost" | sort -g | sed -n '1p')")"
