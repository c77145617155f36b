#!/usr/bin/env bash
# Times a whole DAT conversion of about 300 MB in the wizard window (offscreen)
# against splicery-cli convert on the same file, and how soon Cancel stops a
# write in the window. Run by hand; the large files are removed at the end.
#
# Usage: bench/measure_window_conversion.sh [BUILD_FOLDER]   (default: build-window)
# The build folder needs splicery-cli, window_conversion_timing and extract_vcd_dats.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build-window}" && pwd)
cli=$build/cli/splicery-cli
window=$build/bench/window_conversion_timing
rounds=${ROUNDS:-5}
target_megabytes=300

work=$build/window-measure
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

src=$work/source.dat
"$repo/bench/make_large_dat.sh" "$src" "$target_megabytes" "$build"
cat "$src" > /dev/null
echo "source: $(stat -c %s "$src") bytes"

dst=$work/target.mpg
seconds_of() {
  local started=$EPOCHREALTIME
  "$@" > /dev/null
  local ended=$EPOCHREALTIME
  echo "$started $ended" | awk '{ printf "%.3f", $2 - $1 }'
}
for ((round = 0; round < rounds; ++round)); do
  cli_seconds=$(seconds_of "$cli" convert "$src" "$dst")
  cli_bytes=$(stat -c %s "$dst")
  rm -f "$dst"; sync
  started=$EPOCHREALTIME
  window_line=$(QT_QPA_PLATFORM=offscreen "$window" "$src" "$dst" 2> /dev/null | sed -n 's/write seconds: //p')
  ended=$EPOCHREALTIME
  window_bytes=$(stat -c %s "$dst")
  rm -f "$dst"; sync
  echo "round $round: splicery-cli convert ${cli_seconds}s ($cli_bytes bytes);" \
       "window write ${window_line}s, whole window run $(echo "$started $ended" | awk '{ printf "%.3f", $2 - $1 }')s ($window_bytes bytes)"
done
for after in 10 40 80 120; do
  QT_QPA_PLATFORM=offscreen "$window" "$src" "$dst" "$after" 2> /dev/null | tr '\n' ' '
  echo "(Cancel pressed ${after} ms after NEXT; target $(stat -c %s "$dst") bytes)"
  rm -f "$dst"
done
