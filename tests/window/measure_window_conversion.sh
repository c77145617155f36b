#!/usr/bin/env bash
# Times a whole DAT conversion of about 300 MB in the wizard window (offscreen)
# against splicery-cli convert on the same file, and how soon Cancel stops a
# write in the window. Run by hand; the large files are removed at the end.
#
# Usage: tests/window/measure_window_conversion.sh [BUILD_FOLDER]   (default: build-window)
# The build folder needs splicery-cli, window_conversion_timing and extract_vcd_dats.
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$repo/build-window}" && pwd)
cli=$build/cli/splicery-cli
window=$build/tests/window/window_conversion_timing
extract=$build/tests/corpus/extract_vcd_dats
rounds=${ROUNDS:-5}
target_megabytes=300

work=$build/window-measure
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

# The disc's NTSC stream sectors repeated between its empty lead-in and lead-out.
"$repo/tests/corpus/make_corpus.sh" "$work/corpus" "$extract" > /dev/null
disc_file=$work/corpus/MPEGAV/AVSEQ01.DAT
sector=2352
header=44
sectors=$(( ($(stat -c %s "$disc_file") - header) / sector ))
read -r lead trail < <(od -An -v -tx1 -w$sector -j$header "$disc_file" |
  awk '{ empty = 1; for (i = 25; i <= 2348; ++i) if ($i != "00") { empty = 0; break }
         if (!empty) { if (!first) first = NR; last = NR } }
       END { print first - 1, NR - last }')
stream_sectors=$((sectors - lead - trail))
repeats=$(( target_megabytes * 1000000 / (stream_sectors * sector) ))
src=$work/source.dat
bytes_of() { dd if="$1" bs=1M iflag=skip_bytes,count_bytes skip="$2" count="$3" status=none; }
{
  bytes_of "$disc_file" 0 $((header + lead * sector))
  bytes_of "$disc_file" $((header + lead * sector)) $((stream_sectors * sector)) > "$work/stream.part"
  for ((i = 0; i < repeats; ++i)); do cat "$work/stream.part"; done
  bytes_of "$disc_file" $((header + (lead + stream_sectors) * sector)) $((trail * sector))
} > "$src"
rm -rf "$work/stream.part" "$work/corpus"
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
