#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the whole suite and
# short fuzz runs in one clang build with AddressSanitizer and
# UndefinedBehaviorSanitizer, and in the normal build of the programs the
# install and Debian package tests and a benchmark smoke run. Prints the
# time of each step at the end.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh

jobs=$(nproc)
# The corpus and disc material, made once and shared by both builds.
material=(-DSPLICERY_TEST_MATERIAL_DIR="$PWD/build-material")
# Tests that need the uninstrumented programs; the instrumented build runs all
# others but the large grid of exact cuts, which runs by hand (ctest -L grid).
uninstrumented='^(install|bench)$'
left_out='^(install|bench|grid)$'
fuzz_seconds=${FUZZ_SECONDS:-10}

step_names=()
step_wall=()
step_cpu=()
# The user and system seconds of the finished child processes so far; `times`
# runs in this shell (a command substitution would ask a subshell).
times_file=$(mktemp)
children_cpu() {
  times > "$times_file"
  tail -n 1 "$times_file" | awk '{ total = 0
    for (i = 1; i <= 2; ++i) { split($i, t, "m"); total += t[1] * 60 + t[2] }
    printf "%.1f\n", total }'
}
step() {
  local name=$1
  shift
  local started=$EPOCHREALTIME cpu_before
  children_cpu > "$times_file.before"
  cpu_before=$(< "$times_file.before")
  step_names+=("$name")
  step_wall+=("running")
  step_cpu+=("")
  "$@"
  step_wall[-1]=$(awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')
  children_cpu > "$times_file.after"
  step_cpu[-1]=$(awk -v a="$cpu_before" -v b="$(< "$times_file.after")" 'BEGIN { printf "%.1f", b - a }')
}
print_steps() {
  local i total=0
  echo
  printf '%-28s %10s %10s\n' step seconds "cpu s"
  for i in "${!step_names[@]}"; do
    printf '%-28s %10s %10s\n' "${step_names[$i]}" "${step_wall[$i]}" "${step_cpu[$i]}"
  done
  printf '%-28s %10.1f\n' total "$(awk -v a="$script_started" -v b="$EPOCHREALTIME" 'BEGIN { print b - a }')"
  rm -f "$times_file" "$times_file.before" "$times_file.after"
}
script_started=$EPOCHREALTIME
trap print_steps EXIT

step "build (programs)" build_programs build "${material[@]}"
step "ctest (install, bench)" bash -c "cd build && ctest --output-on-failure -j$jobs -L '$uninstrumented'"

# The suite and the fuzz targets share one instrumented engine.
# -O1 with line tables only: the sanitizers' reports keep their file and line,
# and the build, which is most of the run, takes far less time than -O2 -g.
# Sources compile in units of 16 files, which parse the headers they share
# once, and link with lld.
sanitized=(-DCMAKE_CXX_COMPILER=clang++ -DSPLICERY_SANITIZE=ON
           -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG"
           -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16)
for kind in EXE SHARED MODULE; do sanitized+=(-DCMAKE_${kind}_LINKER_FLAGS=-fuse-ld=lld); done
[ -f fuzz/CMakeLists.txt ] && sanitized+=(-DSPLICERY_FUZZ=ON -DSPLICERY_FUZZ_SECONDS="$fuzz_seconds")
step "build (asan, ubsan, fuzz)" configure_and_build build-sanitize "${sanitized[@]}" "${material[@]}"
step "ctest (asan, ubsan, fuzz)" bash -c "cd build-sanitize &&
  ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j$jobs -LE '$left_out'"
