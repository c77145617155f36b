#!/usr/bin/env bash
# Times verify (the model of the stream's clock) over a DAT file of about
# 300 MB against reading it with cat, both from the page cache, and takes its
# peak memory. Prints a verdict for each goal. Run by hand; it is not part of
# the test suite.
#
# Usage: bench/verify_benchmark.sh [BUILD_FOLDER]   (default: build)
# MEGABYTES and ROUNDS change the source's size (300) and the rounds (5).
# The build folder must hold splicery-cli and the corpus tools. Needs ffmpeg,
# vcdimager and /usr/bin/time. The source is one long track whose clock runs
# on, as a disc's does (bench/make_long_track.sh).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
source "$repo/bench/common.sh"
cli=$build/cli/splicery-cli
rounds=${ROUNDS:-5}
target_megabytes=${MEGABYTES:-300}

require_tools "$cli"
work=$(mktemp -d "$build/verify-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

src=$work/source.dat
"$repo/bench/make_long_track.sh" "$src" "$target_megabytes" "$build"
cat "$src" > /dev/null
cat "$src" > /dev/null

read_with_cat() { cat "$src"; }
# The large file repeats one stream, so each repeat starts a new clock: exit status 5.
verify() { "$cli" verify "$src" || [ $? -eq 5 ]; }

declare -A times
for ((round = 0; round < rounds; ++round)); do
  times[cat]+="$(seconds_reading read_with_cat) "
  times[verify]+="$(seconds_reading verify) "
done

echo "source: $(stat -c %s "$src") bytes; $("$cli" verify "$src" | tail -n 1); $rounds rounds, medians"
floor=$(median "${times[cat]}")
printf '%-10s %9s %9s\n' runner seconds "x cat"
for name in cat verify; do
  m=$(median "${times[$name]}")
  printf '%-10s %9.3f %9.2f\n' "$name" "$m" "$(awk -v a="$m" -v b="$floor" 'BEGIN { print a / b }')"
done
verdict=$(awk -v a="$(median "${times[verify]}")" -v b="$floor" 'BEGIN { print (a <= 1.5 * b) ? "met" : "MISSED" }')
echo "goal: verify within 1.5 x cat: $verdict"
peak=$( { /usr/bin/time -f '%M' "$cli" verify "$src" > /dev/null || true; } 2>&1 | tail -n 1)
echo "goal: peak memory under 32 MB: $((peak / 1024)) MB, $([ "$peak" -lt $((32 * 1024)) ] && echo met || echo MISSED)"
