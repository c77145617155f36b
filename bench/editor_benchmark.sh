#!/usr/bin/env bash
# Times the editor's pictures on a Video CD DAT file of about 300 MB
# (bench/editor_timing, built with the window): the current picture after
# each kind of key press against 50 ms median and 150 ms worst, every
# thumbnail of the filmstrip against 5 s after the index, and a playback at
# the stream's rate on one core against 1 late picture in 100. Prints a
# PASS or FAIL verdict for each. Run by hand; it is not part of the test suite.
#
# Usage: bench/editor_benchmark.sh [BUILD_FOLDER]   (default: build)
# The build folder must hold the window's build and the corpus tools. Needs
# ffmpeg, vcdimager and taskset. PLAYBACK_SECONDS (default 60) sets the
# playback's length; CORPUS may name a corpus folder made before.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
source "$repo/bench/common.sh"
timer=$build/bench/editor_timing
extract=$build/tests/corpus/extract_vcd_dats
target_megabytes=300
playback_seconds=${PLAYBACK_SECONDS:-60}

require_tools "$timer" "$extract"
command -v taskset > /dev/null || { echo "missing taskset" >&2; exit 1; }

work=$build/bench-editor-work
require_free_space $((target_megabytes * 1024 + 1024))
rm -rf "$work"
mkdir -p "$work"
trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT

src=$work/source.dat
"$repo/bench/make_large_dat.sh" "$src" "$target_megabytes" "$build"
# From the page cache, as a source the window has just indexed.
cat "$src" > /dev/null

failed=0
echo "== key presses"
QT_QPA_PLATFORM=offscreen "$timer" "$src" keys || failed=1
echo "== filmstrip"
QT_QPA_PLATFORM=offscreen "$timer" "$src" filmstrip || failed=1
echo "== playback on one core"
QT_QPA_PLATFORM=offscreen taskset -c 0 "$timer" "$src" playback "$playback_seconds" || failed=1
echo "overall: $([ $failed -eq 0 ] && echo PASS || echo FAIL)"
exit $failed
