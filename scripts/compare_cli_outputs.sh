#!/usr/bin/env bash
# Runs two builds of splicery-cli over the same sources and reports every
# difference in their output lines, exit statuses and targets: whole
# conversions, the analysis, cuts over a spread of frame ranges (including
# the ends of the 32-bit range), exact cuts, the picture listing, previews
# and the sector check. A Video CD image (.cue or .toc) is listed with
# `tracks` and each of its MPEG tracks compared as a source.
#
# Usage: compare_cli_outputs.sh OLD_CLI NEW_CLI SOURCE...
set -uo pipefail

if [ $# -lt 3 ]; then
  echo "Usage: $0 OLD_CLI NEW_CLI SOURCE..." >&2
  exit 64
fi
old=$1
new=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

runs=0
differences=0

# run_both NAME ARGS...: ARGS may hold TARGET, replaced by each build's own target path.
run_both() {
  local name=$1
  shift
  local side cli
  for side in old new; do
    cli=$old
    [ "$side" = new ] && cli=$new
    local args=()
    for arg in "$@"; do
      args+=("${arg//TARGET/$work/$side.mpg}")
    done
    rm -f "$work/$side.mpg"
    "$cli" "${args[@]}" > "$work/$side.out" 2> "$work/$side.err"
    echo $? > "$work/$side.status"
    # The target's own name differs between the two runs.
    sed -i "s|$work/$side.mpg|TARGET|g" "$work/$side.out"
  done
  runs=$((runs + 1))
  for part in out err status mpg; do
    [ -e "$work/old.$part" ] || [ -e "$work/new.$part" ] || continue
    if ! cmp -s "$work/old.$part" "$work/new.$part"; then
      echo "DIFFERENT $part: $name"
      differences=$((differences + 1))
    fi
  done
}

# compare_source SOURCE [--track N]: every command on one source.
compare_source() {
  local source=$1
  shift
  local name="$source $*"
  run_both "info $name" info "$source" "$@"
  run_both "convert $name" convert "$source" TARGET "$@"
  run_both "check $name" check "$source" "$@"
  run_both "frames $name" frames "$source" "$@"
  local total
  total=$("$new" info "$source" "$@" | sed -n 's/^\[INFO\] Total Frames: //p')
  [ -n "$total" ] || return 0
  local half=$((total / 2)) range start end
  for range in "1 $((total / 3))" "3 $total" "$half $((half + 24))" "$half $total" "$((total - 24)) $total" \
               "0 $half" "2 2" "$total $total" "$((total - 3)) $((total - 3))" "$((total - 2)) -1" "-5 10" \
               "$((total + 100)) $((total + 200))" "-2147483648 10" "-2147483648 2147483647" "2147483647 5" \
               "1 -2147483648" "0x10 \$20" " 7 40" "12abc 40"; do
    read -r start end <<< "$range"
    run_both "cut $name $start..$end" cut "$source" TARGET --start "$start" --end "$end" "$@"
  done
  for start in $(seq 1 11 "$total"); do
    run_both "cut $name $start..end" cut "$source" TARGET --start "$start" "$@"
  done
  for range in "0 $((total / 3))" "5 50" "$half $((half + 30))" "$half $((total + 10))" "$((total - 2)) $total" \
               "0 0" "40 10" "-1 5" "x 5"; do
    read -r start end <<< "$range"
    run_both "cut --exact $name $start..$end" cut "$source" TARGET --exact --start "$start" --end "$end" "$@"
  done
  for start in $(seq 0 37 "$total"); do
    run_both "cut --exact $name $start..end" cut "$source" TARGET --exact --start "$start" "$@"
  done
  for frame in 0 1 "$half" "$((total - 1))" "$total" -3 abc; do
    run_both "preview $name $frame" preview "$source" "$frame" TARGET "$@"
  done
}

for source in "$@"; do
  case "${source,,}" in
    *.cue | *.toc)
      # An image is read in place: its data files are named from inside it.
      run_both "tracks $source" tracks "$source"
      for track in $("$new" tracks "$source" | sed -n 's/^Track \([0-9]*\).*/\1/p'); do
        compare_source "$source" --track "$track"
      done
      ;;
    *)
      private=$work/$(basename "$source")
      cp "$source" "$private"
      compare_source "$private"
      ;;
  esac
done

echo "$runs runs, $differences differences"
[ "$differences" -eq 0 ]
