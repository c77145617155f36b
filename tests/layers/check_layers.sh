#!/usr/bin/env bash
# Fails when a file of the engine includes one from a higher layer. The order
# is read from the README's layout section, where it is written once:
#   Layers, lowest first: `bytes`, `numbers`, ...
# A file in a layer's folder may include files of its own layer and of those
# below; files at the top of engine/ may include any layer.
#
# Usage: check_layers.sh SOURCE_DIR
set -euo pipefail
root=${1:?usage: check_layers.sh SOURCE_DIR}

order_line=$(grep -m1 -E '^ *Layers, lowest first:' "$root/README.md" || true)
if [ -z "$order_line" ]; then
  echo "README.md has no 'Layers, lowest first:' line" >&2
  exit 1
fi
mapfile -t layers < <(grep -o '`[a-z_]*`' <<< "$order_line" | tr -d '`')

declare -A rank=()
for i in "${!layers[@]}"; do
  rank[${layers[$i]}]=$i
done

faults=0
for folder in "$root"/engine/*/; do
  layer=$(basename "$folder")
  if [ -z "${rank[$layer]+set}" ]; then
    echo "engine/$layer/ is not in the README's layer order"
    faults=$((faults + 1))
  fi
done

while IFS= read -r file; do
  relative=${file#"$root"/engine/}
  layer=${relative%%/*}
  [ "$layer" = "$relative" ] && continue  # the top may include every layer
  own=${rank[$layer]:-}
  [ -n "$own" ] || continue
  while IFS=: read -r line included; do
    target=${included%%/*}
    if [ "$target" = "$included" ]; then
      echo "engine/$relative:$line: \"$included\" names no layer"
      faults=$((faults + 1))
    elif [ -z "${rank[$target]+set}" ] || [ "${rank[$target]}" -gt "$own" ]; then
      echo "engine/$relative:$line: $layer includes \"$included\" from a higher layer"
      faults=$((faults + 1))
    fi
  done < <(grep -n '^#include "' "$file" | sed -E 's/^([0-9]+):#include "([^"]*)".*/\1:\2/')
done < <(find "$root/engine" -mindepth 2 -name '*.h' -o -mindepth 2 -name '*.cpp')

if [ "$faults" -gt 0 ]; then
  echo "$faults include(s) against the layer order: ${layers[*]}"
  exit 1
fi
echo "Every include follows the layer order: ${layers[*]}"
