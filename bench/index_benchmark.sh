#!/usr/bin/env bash
# Times the picture index of a DAT file of about 300 MB against a plain copy
# of the same file, and prints the ratios: the index alone (bench/index_timer,
# built with the project) and the whole
# "splicery-cli frames", whose start includes loading FFmpeg's libraries and
# whose listing is written too. Run by hand; it is not part of the test suite.
#
# Usage: bench/index_benchmark.sh [BUILD_FOLDER]   (default: build)
# The build folder must hold splicery-cli, the engine library and the corpus
# tools. Needs ffmpeg, vcdimager and /usr/bin/time.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
source "$repo/bench/common.sh"
cli=$build/cli/splicery-cli
extract=$build/tests/corpus/extract_vcd_dats
rounds=${ROUNDS:-5}
target_megabytes=300

require_tools "$cli" "$extract"

work=$build/bench-index-work
require_free_space $((target_megabytes * 1024 * 2))
rm -rf "$work"
mkdir -p "$work"
trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT

timer=$build/bench/index_timer

src=$work/source.dat
"$repo/bench/make_large_dat.sh" "$src" "$target_megabytes" "$build"
src_bytes=$(stat -c %s "$src")
cat "$src" > /dev/null
cat "$src" > /dev/null

dst=$work/copy.dat
listing=$work/frames.txt
seconds_of() {
  local started=$EPOCHREALTIME
  "$@"
  local ended=$EPOCHREALTIME
  rm -f "$dst"
  sync
  echo "$started $ended" | awk '{ printf "%.4f\n", $2 - $1 }'
}
copy_whole() { cat "$src" > "$dst"; }
# The sectors of the made DAT file start after its 44-byte RIFF/CDXA header.
index_alone() { "$timer" "$src" 1 44 > /dev/null; }
# The listing goes to a file, as a copy's output does.
index_listed() { "$cli" frames "$src" > "$listing"; }

names=(cat index frames)
runs=(copy_whole index_alone index_listed)
declare -A times
for ((round = 0; round < rounds; ++round)); do
  for ((k = 0; k < ${#runs[@]}; ++k)); do
    i=$(( (k + round) % ${#runs[@]} ))
    times[${names[$i]}]+="$(seconds_of "${runs[$i]}") "
  done
done

peak_kb() { /usr/bin/time -v "$@" 2>&1 > /dev/null | awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }'; }
timer_peak_kb=$(peak_kb "$timer" "$src" 1 44)
cli_peak_kb=$(peak_kb "$cli" frames "$src")
pictures=$(tail -1 "$listing" | sed -n 's/^Pictures: \([0-9]*\).*/\1/p')

echo "source: $src_bytes bytes, $pictures pictures, $rounds rounds, medians"
printf '%-10s %9s %9s\n' runner seconds "x cat"
floor=$(median "${times[cat]}")
for name in "${names[@]}"; do
  m=$(median "${times[$name]}")
  printf '%-10s %9.3f %9.2f\n' "$name" "$m" "$(awk -v a="$m" -v b="$floor" 'BEGIN { print a / b }')"
done
echo "peak memory: index $timer_peak_kb kB, splicery-cli frames $cli_peak_kb kB"
verdict() { if awk "BEGIN { exit !($1) }"; then echo "met"; else echo "MISSED"; fi; }
echo "goal: index within 1.5 x cat: $(verdict "$(median "${times[index]}") <= 1.5 * $floor")"
