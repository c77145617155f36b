#!/usr/bin/env bash
# Builds the Debian package, checks that it declares the packages it needs
# and that this system has them, then unpacks it and runs its splicery-cli
# with the system's libraries.
set -euo pipefail
cpack=$1
build=$2
version=$3

work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" > "$work/cpack.log" || {
  cat "$work/cpack.log"
  exit 1
}
packages=("$work"/out/*.deb)
if [ "${#packages[@]}" -ne 1 ] || [ ! -f "${packages[0]}" ]; then
  echo "expected one package, found: ${packages[*]}"
  exit 1
fi
package=${packages[0]}
status=0

if [ "$(dpkg-deb -f "$package" Version)" != "$version" ]; then
  echo "the package's version is $(dpkg-deb -f "$package" Version), not $version"
  status=1
fi

depends=$(dpkg-deb -f "$package" Depends)
for needed in libqt6widgets libqt6svg libavcodec libavutil libswscale libcdio libiso9660 libvcdinfo fonts-arphic-uming; do
  if ! grep -q -E "(^|[ ,|])$needed[0-9a-z.-]*( |,|$)" <<< "$depends"; then
    echo "the package does not depend on $needed: $depends"
    status=1
  fi
done
# Each dependency, or one of its alternatives, is a package this system has.
IFS=',' read -r -a entries <<< "$depends"
for entry in "${entries[@]}"; do
  found=no
  IFS='|' read -r -a alternatives <<< "$entry"
  for alternative in "${alternatives[@]}"; do
    name=$(sed -e 's/([^)]*)//' -e 's/[[:space:]]//g' <<< "$alternative")
    if dpkg-query -W -f='${Status}' "$name" 2> /dev/null | grep -q "install ok installed"; then
      found=yes
    fi
  done
  if [ "$found" = no ]; then
    echo "no package of this system satisfies the dependency '$entry'"
    status=1
  fi
done

dpkg-deb -x "$package" "$work/root"
for program in "$work"/root/usr/bin/*; do
  if ldd "$program" | grep -q 'not found'; then
    echo "$(basename "$program") misses libraries:"
    ldd "$program" | grep 'not found'
    status=1
  fi
done
reported=$("$work/root/usr/bin/splicery-cli" --version)
if [ "$reported" != "splicery-cli $version" ]; then
  echo "the packaged splicery-cli reports '$reported', not version $version"
  status=1
fi
exit "$status"
