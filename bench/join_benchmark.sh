#!/usr/bin/env bash
# Times joining two Video CD sources of about 300 MB each, whole, against cat
# and dd of the same bytes into one file, and takes the join's peak memory.
# Prints a verdict for each goal: at most 1.2 times dd (every pack's clock
# reference changes, so two copies through user space are the floor), under
# 32 MB. Run by hand; it is not part of the test suite.
#
# Usage: bench/join_benchmark.sh [BUILD_FOLDER]   (default: build)
# The build folder must hold splicery-cli and the corpus tools. Needs ffmpeg,
# vcdimager and /usr/bin/time. The sources are one long track whose clock
# runs on, as a disc's does (bench/make_long_track.sh).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
source "$repo/bench/common.sh"
cli=$build/cli/splicery-cli
rounds=${ROUNDS:-5}
megabytes=${MEGABYTES:-300}

require_tools "$cli"
command -v /usr/bin/time > /dev/null || { echo "missing /usr/bin/time" >&2; exit 1; }

work=$build/bench-join-work
require_free_space $((megabytes * 1024 * 5))
rm -rf "$work"
mkdir -p "$work"
trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT

first=$work/first.dat
second=$work/second.dat
"$repo/bench/make_long_track.sh" "$first" "$megabytes" "$build"
cp "$first" "$second"
cat "$first" "$second" > /dev/null

dst=$work/joined.mpg
seconds_of() { seconds_writing "$dst" "$@"; }
# GNU cat copies inside the kernel (copy_file_range); dd copies through user
# space, as a join, which rewrites every pack, must.
cat_both() { cat "$first" "$second" > "$dst"; }
dd_both() { dd if="$first" of="$dst" bs=1M status=none && dd if="$second" bs=1M status=none >> "$dst"; }
join_both() { "$cli" join "$dst" "$first" "$second"; }

cat_times=""
dd_times=""
join_times=""
for _ in $(seq "$rounds"); do
  cat_times+=" $(seconds_of cat_both)"
  dd_times+=" $(seconds_of dd_both)"
  join_times+=" $(seconds_of join_both)"
done
cat_median=$(median "$cat_times")
dd_median=$(median "$dd_times")
join_median=$(median "$join_times")
ratio=$(awk -v a="$join_median" -v b="$cat_median" 'BEGIN { printf "%.2f", a / b }')
dd_ratio=$(awk -v a="$join_median" -v b="$dd_median" 'BEGIN { printf "%.2f", a / b }')
peak_kb=$(/usr/bin/time -f %M "$cli" join "$dst" "$first" "$second" 2>&1 > /dev/null | tail -n 1)
rm -f "$dst"

echo "sources: 2 x $(stat -c %s "$first") bytes, $rounds rounds, medians"
printf '%-14s %9s %9s %9s\n' runner seconds "x cat" "x dd"
printf '%-14s %9.3f %9.2f %9.2f\n' cat "$cat_median" 1 "$(awk -v a="$cat_median" -v b="$dd_median" 'BEGIN { print a / b }')"
printf '%-14s %9.3f %9.2f %9.2f\n' dd "$dd_median" "$(awk -v a="$dd_median" -v b="$cat_median" 'BEGIN { print a / b }')" 1
printf '%-14s %9.3f %9.2f %9.2f\n' join "$join_median" "$ratio" "$dd_ratio"
echo "join peak memory: $peak_kb kB"
awk -v r="$dd_ratio" 'BEGIN { exit !(r <= 1.2) }' && echo "verdict: join time PASS (${dd_ratio}x dd, goal 1.2x)" ||
  echo "verdict: join time FAIL (${dd_ratio}x dd, goal 1.2x)"
[ "$peak_kb" -lt $((32 * 1024)) ] && echo "verdict: join memory PASS ($peak_kb kB, goal under 32 MB)" ||
  echo "verdict: join memory FAIL ($peak_kb kB, goal under 32 MB)"
