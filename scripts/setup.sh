# Sourced by run.sh and test.sh: installs the Debian packages the build, the
# tests and the program need when they are missing, and defines the build step.

packages=(cmake ninja-build g++ make pkg-config libgtest-dev qt6-base-dev libqt6svg6 fonts-arphic-uming
          ffmpeg vcdimager mjpegtools libcdio-dev libiso9660-dev libvcdinfo-dev libssl-dev libavcodec-dev libavutil-dev libswscale-dev
          clang libclang-rt-14-dev lld xvfb xauth time locales
          desktop-file-utils appstream man-db groff-base dpkg-dev)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# configure_and_build FOLDER [CMAKE_OPTIONS...]; builds every target, or only
# the targets in $build_target (separated by spaces) when that is set.
configure_and_build() {
  local dir=$1
  shift
  # Ninja for a new folder; a folder made before keeps the generator it has.
  local generator=()
  [ -f "$dir/CMakeCache.txt" ] || generator=(-G Ninja)
  cmake -S . -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" > /dev/null
  # shellcheck disable=SC2086
  cmake --build "$dir" -j"$(nproc)" ${build_target:+--target $build_target}
}

# build_programs FOLDER [CMAKE_OPTIONS...]: the programs (the window, splicery-cli
# and the pictures module it loads) and the tool that makes the sample corpus,
# without the test programs.
# Optimised without debug information, which would double the build's time;
# sources compile in units of 16 files, which parse the headers they share
# once (a third of the time of one file at a time).
build_programs() {
  build_target="all extract_vcd_dats" configure_and_build "$@" -DSPLICERY_BUILD_TESTS=OFF \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16
}
