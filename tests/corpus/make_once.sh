#!/usr/bin/env bash
# Runs COMMAND... to make FOLDER unless an earlier run made it completely, as
# the stamp FOLDER.made beside it says: builds that share the folder make it once.
#
# Usage: make_once.sh FOLDER COMMAND...
set -euo pipefail
folder=$1
shift
stamp=$folder.made
if [ -f "$stamp" ] && [ -d "$folder" ]; then
  echo "already made: $folder"
  exit 0
fi
rm -f "$stamp"
"$@"
# A command that made nothing (its tools missing) leaves no stamp, so a later run tries again.
if [ -d "$folder" ]; then
  touch "$stamp"
fi
