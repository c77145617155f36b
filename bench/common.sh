# Shared by the benchmark scripts, which source it.

# The median of the numbers in a space-separated list.
median() {
  tr ' ' '\n' <<< "$1" | grep -v '^$' | sort -g |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# require_tools PATH...: each must be an executable of the build folder $build.
require_tools() {
  local tool
  for tool in "$@"; do
    [ -x "$tool" ] || { echo "missing $tool: build $build first" >&2; exit 1; }
  done
}

# require_free_space KB: the build folder must have that much room for the work files.
require_free_space() {
  local needed_kb=$1 free_kb
  free_kb=$(df -Pk "$build" | awk 'NR == 2 { print $4 }')
  if [ "$free_kb" -lt "$needed_kb" ]; then
    echo "need $((needed_kb / 1024)) MB free in $build, have $((free_kb / 1024)) MB" >&2
    exit 1
  fi
}

# seconds_writing TARGET COMMAND...: the seconds the command takes, its output
# thrown away and TARGET removed after it; every run starts with no dirty
# pages left behind by the one before. Exits when the command fails.
seconds_writing() {
  local target=$1
  shift
  local started=$EPOCHREALTIME
  "$@" > /dev/null 2>&1
  local status=$?
  local ended=$EPOCHREALTIME
  rm -f "$target"
  sync
  [ $status -eq 0 ] || { echo "failed ($status): $*" >&2; exit 1; }
  echo "$started $ended" | awk '{ printf "%.4f\n", $2 - $1 }'
}

# seconds_reading COMMAND...: the seconds a command that writes no file takes,
# its output thrown away. Exits when the command fails.
seconds_reading() {
  local started=$EPOCHREALTIME
  "$@" > /dev/null
  local status=$?
  local ended=$EPOCHREALTIME
  [ $status -eq 0 ] || { echo "failed ($status): $*" >&2; exit 1; }
  echo "$started $ended" | awk '{ printf "%.4f\n", $2 - $1 }'
}
