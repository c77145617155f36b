#!/usr/bin/env bash
# Times a frame-exact middle cut of a Video CD DAT of about 300 MB against the
# exact cut of the same range, and measures the pictures it encoded again
# against the source's own with ffmpeg's psnr filter. Prints a verdict for
# each goal: at most 1.5 times the exact cut; mean PSNR at least 38 dB and no
# picture under 32 dB. Run by hand; it is not part of the test suite.
#
# Usage: bench/frame_exact_benchmark.sh [BUILD_FOLDER]   (default: build)
# The build folder must hold splicery-cli, its picture module and the corpus tools.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
source "$repo/bench/common.sh"
cli=$build/cli/splicery-cli
rounds=${ROUNDS:-5}
megabytes=${MEGABYTES:-300}

require_tools "$cli"
command -v ffmpeg > /dev/null || { echo "missing ffmpeg" >&2; exit 1; }

work=$build/bench-frame-exact-work
require_free_space $((megabytes * 1024 * 3))
rm -rf "$work"
mkdir -p "$work"
trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT

source_dat=$work/large.dat
"$repo/bench/make_large_dat.sh" "$source_dat" "$megabytes" "$build" > /dev/null
cat "$source_dat" > /dev/null

# A middle third, both ends between I pictures.
pictures=$("$cli" frames "$source_dat" | grep -c '^[0-9]')
start=$((pictures / 3 + 5))
end=$((2 * pictures / 3 + 7))
dst=$work/cut.mpg
seconds_of() { seconds_writing "$dst" "$@"; }
exact_cut() { "$cli" cut "$source_dat" "$dst" --start "$start" --end "$end" --exact; }
frame_exact_cut() { "$cli" cut "$source_dat" "$dst" --start "$start" --end "$end" --frame-exact; }

exact_times=""
frame_exact_times=""
for _ in $(seq "$rounds"); do
  exact_times+=" $(seconds_of exact_cut)"
  frame_exact_times+=" $(seconds_of frame_exact_cut)"
done
exact_median=$(median "$exact_times")
frame_exact_median=$(median "$frame_exact_times")
ratio=$(awk -v a="$frame_exact_median" -v b="$exact_median" 'BEGIN { printf "%.2f", a / b }')

log=$("$cli" cut "$source_dat" "$dst" --start "$start" --end "$end" --frame-exact)
summary=$(grep -o 're-encoded .*' <<< "$log")
# The source's own pictures, from the exact cut of the same range (the large
# file repeats its stream, times and all, which ffmpeg does not read through).
reference=$work/reference.mpg
intra=$("$cli" cut "$source_dat" "$reference" --start "$start" --end "$end" --exact |
  sed -n 's/.*Exact cut: from I picture \([0-9]*\) .*/\1/p')
# The cut's pictures against the source's start..end, picture by picture, numbered
# afresh: the large file's times go back each time its stream repeats.
ffmpeg -nostdin -v error -i "$dst" -i "$reference" -filter_complex \
  "[1:v]trim=start_frame=$((start - intra)),setpts=N/FRAME_RATE/TB[ref];[0:v]setpts=N/FRAME_RATE/TB[cut];[cut][ref]psnr=stats_file=$work/psnr.log" \
  -f null -
# Only the pictures encoded again count: the copied ones are the source's own (PSNR inf).
read -r encoded mean lowest < <(awk '{ for (i = 1; i <= NF; ++i) if ($i ~ /^psnr_avg:/) { split($i, v, ":");
    if (v[2] != "inf") { n++; s += v[2]; if (lo == "" || v[2] < lo) lo = v[2] } } }
    END { if (n == 0) print 0, 99, 99; else printf "%d %.2f %.2f\n", n, s / n, lo }' "$work/psnr.log")

echo "source: $(stat -c %s "$source_dat") bytes, $pictures pictures; cut $start-$end; $summary"
echo "$rounds rounds, medians"
printf '%-14s %9s %9s\n' runner seconds "x exact"
printf '%-14s %9.3f %9.2f\n' exact "$exact_median" 1
printf '%-14s %9.3f %9.2f\n' frame-exact "$frame_exact_median" "$ratio"
echo "pictures encoded again: $encoded, PSNR mean $mean dB, lowest $lowest dB"
awk -v r="$ratio" 'BEGIN { exit !(r <= 1.5) }' && echo "verdict: frame-exact time PASS (${ratio}x the exact cut, goal 1.5x)" ||
  echo "verdict: frame-exact time FAIL (${ratio}x the exact cut, goal 1.5x)"
awk -v m="$mean" -v l="$lowest" 'BEGIN { exit !(m >= 38 && l >= 32) }' &&
  echo "verdict: quality PASS (mean $mean dB, lowest $lowest dB; goal 38 and 32)" ||
  echo "verdict: quality FAIL (mean $mean dB, lowest $lowest dB; goal 38 and 32)"
