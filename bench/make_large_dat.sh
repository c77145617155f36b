#!/usr/bin/env bash
# Writes a large Video CD DAT file: the NTSC corpus disc file's stream sectors
# repeated to about MEGABYTES, between its empty lead-in and lead-out sectors,
# behind a RIFF/CDXA header that fits the new length.
#
# Usage: bench/make_large_dat.sh OUTPUT_DAT MEGABYTES BUILD_FOLDER
set -euo pipefail

src=$1
target_megabytes=$2
build=$(cd "$3" && pwd)
repo=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "$(dirname "$src")/large-dat.XXXXXX")
trap 'rm -rf "$work"' EXIT

# A corpus made before (CORPUS names its folder) serves as well as a new one.
corpus=${CORPUS:-}
if [ -z "$corpus" ] || [ ! -f "$corpus/MPEGAV/AVSEQ01.DAT" ]; then
  corpus=$work/corpus
  "$repo/tests/corpus/make_corpus.sh" "$corpus" "$build/tests/corpus/extract_vcd_dats" > /dev/null
fi
disc_file=$corpus/MPEGAV/AVSEQ01.DAT
sector=2352
header=44
sectors=$(( ($(stat -c %s "$disc_file") - header) / sector ))
# Empty sectors have all-zero user data; find where the stream's sectors begin and end.
read -r lead trail < <(od -An -v -tx1 -w$sector -j$header "$disc_file" |
  awk '{ empty = 1; for (i = 25; i <= 2348; ++i) if ($i != "00") { empty = 0; break }
         if (!empty) { if (!first) first = NR; last = NR } }
       END { print first - 1, NR - last }')
stream_sectors=$((sectors - lead - trail))
repeats=$(( target_megabytes * 1000000 / (stream_sectors * sector) ))
total_sectors=$((lead + repeats * stream_sectors + trail))

bytes_of() { dd if="$1" bs=1M iflag=skip_bytes,count_bytes skip="$2" count="$3" status=none; }
le32() { printf '%08x' "$1" | sed -E 's/(..)(..)(..)(..)/\\x\4\\x\3\\x\2\\x\1/'; }
{
  printf 'RIFF'; printf '%b' "$(le32 $((total_sectors * sector + 36)))"
  bytes_of "$disc_file" 8 32
  printf '%b' "$(le32 $((total_sectors * sector)))"
  bytes_of "$disc_file" $header $((lead * sector))
  bytes_of "$disc_file" $((header + lead * sector)) $((stream_sectors * sector)) > "$work/stream.part"
  for ((i = 0; i < repeats; ++i)); do cat "$work/stream.part"; done
  bytes_of "$disc_file" $((header + (lead + stream_sectors) * sector)) $((trail * sector))
} > "$src"
