#!/usr/bin/env bash
# The layer check itself: on a small tree where a low layer includes a higher
# one, or one class is defined in two files, it must fail and name the fault;
# on the same tree put right it passes. The window's tree may include files
# outside its folders.
set -euo pipefail
check=$(dirname "$0")/check_layers.sh
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/engine/bytes" "$tree/engine/mpeg" "$tree/window/rules" "$tree/window/pages"
printf 'Layers, lowest first: `bytes`, `mpeg`.\nWindow folders, lowest first: `rules`, `pages`.\n' > "$tree/README.md"
printf '#include "bytes/low.h"\n' > "$tree/engine/mpeg/high.h"
printf '#include "mpeg/high.h"\n' > "$tree/engine/bytes/low.h"
if output=$("$check" "$tree"); then
  echo "an upward include passed: $output"
  exit 1
fi
grep -q 'engine/bytes/low.h:1: bytes includes "mpeg/high.h" from a higher layer' <<< "$output"
printf '#include <cstdint>\n' > "$tree/engine/bytes/low.h"
"$check" "$tree" > /dev/null

window=("$tree" window 'Window folders, lowest first:')
printf '#include "pages/page.h"\n' > "$tree/window/rules/rule.h"
printf '#include "rules/rule.h"\n#include "mpeg/high.h"\n#include "ui_page.h"\n' > "$tree/window/pages/page.h"
if output=$("$check" "${window[@]}"); then
  echo "an upward include in the window passed: $output"
  exit 1
fi
grep -q 'window/rules/rule.h:1: rules includes "pages/page.h" from a higher layer' <<< "$output"
printf '#include <QString>\n' > "$tree/window/rules/rule.h"
"$check" "${window[@]}" > /dev/null

printf 'void Page::Show() {}\n' > "$tree/window/pages/page.cpp"
printf 'bool Page::HandleKey(int key) { return key; }\n' > "$tree/window/pages/page_keys.cpp"
if output=$("$check" "${window[@]}"); then
  echo "a class split across two files passed: $output"
  exit 1
fi
grep -q 'class Page is defined in window/pages/page.cpp window/pages/page_keys.cpp' <<< "$output"
