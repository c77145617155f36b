#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build, the
# build with AddressSanitizer and UndefinedBehaviorSanitizer, and short fuzz runs.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh

jobs=$(nproc)
configure_and_build build
(cd build && ctest --output-on-failure -j"$jobs")

configure_and_build build-asan -DSPLICERY_SANITIZE=ON
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j"$jobs")

if [ -f fuzz/CMakeLists.txt ]; then
  # Only what the fuzz runs need: everything else was built and tested above.
  build_target=fuzz_targets configure_and_build build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DSPLICERY_FUZZ=ON \
    -DSPLICERY_WINDOW=OFF
  (cd build-fuzz && ctest --output-on-failure -L fuzz -j"$jobs")
fi
