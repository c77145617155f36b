#!/usr/bin/env bash
# The layer check itself: on a small tree where a low layer includes a higher
# one it must fail and name the include; on the same tree put right it passes.
set -euo pipefail
check=$(dirname "$0")/check_layers.sh
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/engine/bytes" "$tree/engine/mpeg"
echo 'Layers, lowest first: `bytes`, `mpeg`.' > "$tree/README.md"
printf '#include "bytes/low.h"\n' > "$tree/engine/mpeg/high.h"
printf '#include "mpeg/high.h"\n' > "$tree/engine/bytes/low.h"
if output=$("$check" "$tree"); then
  echo "an upward include passed: $output"
  exit 1
fi
grep -q 'engine/bytes/low.h:1: bytes includes "mpeg/high.h" from a higher layer' <<< "$output"
printf '#include <cstdint>\n' > "$tree/engine/bytes/low.h"
"$check" "$tree" > /dev/null
