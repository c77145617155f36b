#!/usr/bin/env bash
# Installs the build into an empty folder and checks that every file of a
# desktop application is where the desktop looks for it, and that the
# installed command runs.
set -euo pipefail
cmake=$1
build=$2
stage=$3
version=$4
with_window=$5

rm -rf -- "$stage"
"$cmake" --install "$build" --prefix "$stage" > /dev/null

expected=(bin/splicery-cli lib/splicery/splicery-pictures.so share/man/man1/splicery-cli.1 share/doc/splicery/copyright)
if [ "$with_window" = ON ]; then
  expected+=(bin/splicery
             share/man/man1/splicery.1
             share/applications/org.splicery.Splicery.desktop
             share/icons/hicolor/scalable/apps/org.splicery.Splicery.svg
             share/metainfo/org.splicery.Splicery.metainfo.xml)
fi
status=0
for file in "${expected[@]}"; do
  if [ ! -s "$stage/$file" ]; then
    echo "missing from the install: $file"
    status=1
  fi
done
for program in bin/splicery-cli bin/splicery; do
  if [ -e "$stage/$program" ] && [ ! -x "$stage/$program" ]; then
    echo "not executable: $program"
    status=1
  fi
done

reported=$("$stage/bin/splicery-cli" --version)
if [ "$reported" != "splicery-cli $version" ]; then
  echo "the installed splicery-cli reports '$reported', not version $version"
  status=1
fi
exit "$status"
