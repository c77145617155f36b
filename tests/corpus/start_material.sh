# Sourced by the scripts that make test material.
#
# start_material OUTPUT_FOLDER TOOL...: makes OUTPUT_FOLDER afresh and enters
# it. When a tool is missing it removes the folder and ends the script with
# status 0 instead: the tests that need the material skip themselves.
start_material() {
  local out=$1
  shift
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" > /dev/null; then
      echo "$tool not found: nothing made in $out" >&2
      rm -rf "$out"
      exit 0
    fi
  done
  rm -rf "$out"
  mkdir -p "$out"
  cd "$out"
}
