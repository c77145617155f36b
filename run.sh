#!/usr/bin/env bash
# Installs what is missing, builds, and starts Splicery: the wizard window when
# a display is available, otherwise the command line on a sample DAT file.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh

build_programs build

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x build/window/splicery ]; then
  exec build/window/splicery "$@"
fi

echo "No display: showing the command line on a sample Video CD DAT file."
sample=$PWD/build/sample
tests/corpus/make_corpus.sh "$sample" "$PWD/build/tests/corpus/extract_vcd_dats" > /dev/null
dat=$sample/MPEGAV/AVSEQ01.DAT
set -x
build/cli/splicery-cli info "$dat"
build/cli/splicery-cli convert "$dat" "$sample/movie.mpg"
build/cli/splicery-cli cut "$dat" "$sample/middle.mpg" --start 30 --end 90
