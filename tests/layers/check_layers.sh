#!/usr/bin/env bash
# Fails when a file of a tree includes one from a higher layer, or when one
# class is defined across several files (which then call each other in a
# circle). The order is read from the README's layout section, where it is
# written once, on the line that starts with the given words:
#   Layers, lowest first: `bytes`, `numbers`, ...          (engine/)
#   Window folders, lowest first: `rules`, `util`, ...      (window/)
# A file in a layer's folder may include files of its own layer and of those
# below; files at the top of the tree may include any layer. In the engine
# every include names a layer; elsewhere an include that names none of the
# tree's folders (the engine's, Qt's generated forms) is not the check's.
#
# Usage: check_layers.sh SOURCE_DIR [TREE [ORDER_WORDS]]
set -euo pipefail
root=${1:?usage: check_layers.sh SOURCE_DIR [TREE [ORDER_WORDS]]}
tree=${2:-engine}
order_words=${3:-Layers, lowest first:}

order_line=$(grep -m1 -E "^ *$order_words" "$root/README.md" || true)
if [ -z "$order_line" ]; then
  echo "README.md has no '$order_words' line" >&2
  exit 1
fi
mapfile -t layers < <(grep -o '`[a-z_]*`' <<< "${order_line#*:}" | tr -d '`')

declare -A rank=()
for i in "${!layers[@]}"; do
  rank[${layers[$i]}]=$i
done

faults=0
for folder in "$root/$tree"/*/; do
  layer=$(basename "$folder")
  if [ -z "${rank[$layer]+set}" ]; then
    echo "$tree/$layer/ is not in the README's order"
    faults=$((faults + 1))
  fi
done

while IFS= read -r file; do
  relative=${file#"$root/$tree"/}
  layer=${relative%%/*}
  [ "$layer" = "$relative" ] && continue  # the top may include every layer
  own=${rank[$layer]:-}
  [ -n "$own" ] || continue
  while IFS=: read -r line included; do
    target=${included%%/*}
    if [ "$target" = "$included" ] || [ -z "${rank[$target]+set}" ]; then
      if [ "$tree" = engine ]; then
        echo "$tree/$relative:$line: \"$included\" names no layer"
        faults=$((faults + 1))
      fi
    elif [ "${rank[$target]}" -gt "$own" ]; then
      echo "$tree/$relative:$line: $layer includes \"$included\" from a higher layer"
      faults=$((faults + 1))
    fi
  done < <(grep -n '^#include "' "$file" | sed -E 's/^([0-9]+):#include "([^"]*)".*/\1:\2/')
done < <(find "$root/$tree" -mindepth 2 -name '*.h' -o -mindepth 2 -name '*.cpp')

# Member functions defined at a line's start, as Class::Name( after the
# return type; a class whose members lie in two files is reported.
while IFS= read -r split; do
  echo "$tree: $split"
  faults=$((faults + 1))
done < <(find "$root/$tree" -name '*.cpp' -print0 |
  xargs -0 grep -HoE '^[A-Za-z][A-Za-z0-9_:<>,* &]*[ *&]([A-Z][A-Za-z0-9_]*)::~?[A-Za-z_][A-Za-z0-9_]*\(' |
  sed -E "s#^$root/##; s/^([^:]*):.*[ *&]([A-Z][A-Za-z0-9_]*)::~?[A-Za-z_0-9]*\\(\$/\\2 \\1/" | sort -u |
  awk '{ files[$1] = files[$1] " " $2; count[$1]++ }
       END { for (c in count) if (count[c] > 1) print "class " c " is defined in" files[c] }')

if [ "$faults" -gt 0 ]; then
  echo "$faults fault(s) against the order of $tree: ${layers[*]}"
  exit 1
fi
echo "Every include of $tree follows its order, and each class lies in one file: ${layers[*]}"
