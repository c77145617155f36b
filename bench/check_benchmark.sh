#!/usr/bin/env bash
# Times a sector check of a DAT file of about 300 MB against reading it with
# cat, both from the page cache. Run by hand; it is not part of the test suite.
#
# Usage: bench/check_benchmark.sh [BUILD_FOLDER]   (default: build)
# MEGABYTES and ROUNDS change the source's size (300) and the rounds (5).
# The build folder must hold splicery-cli and the corpus tools. Needs ffmpeg and vcdimager.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
source "$repo/bench/common.sh"
cli=$build/cli/splicery-cli
rounds=${ROUNDS:-5}
target_megabytes=${MEGABYTES:-300}

require_tools "$cli"
work=$(mktemp -d "$build/check-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

src=$work/source.dat
"$repo/bench/make_large_dat.sh" "$src" "$target_megabytes" "$build"
cat "$src" > /dev/null
cat "$src" > /dev/null

read_with_cat() { cat "$src"; }
check() { "$cli" check "$src"; }

declare -A times
for ((round = 0; round < rounds; ++round)); do
  times[cat]+="$(seconds_reading read_with_cat) "
  times[check]+="$(seconds_reading check) "
done

echo "source: $(stat -c %s "$src") bytes; $("$cli" check "$src" | tail -n 1); $rounds rounds, medians"
floor=$(median "${times[cat]}")
printf '%-10s %9s %9s\n' runner seconds "x cat"
for name in cat check; do
  m=$(median "${times[$name]}")
  printf '%-10s %9.3f %9.2f\n' "$name" "$m" "$(awk -v a="$m" -v b="$floor" 'BEGIN { print a / b }')"
done
verdict=$(awk -v a="$(median "${times[check]}")" -v b="$floor" 'BEGIN { print (a <= 2 * b) ? "met" : "MISSED" }')
echo "goal: check within 2 x cat: $verdict"
