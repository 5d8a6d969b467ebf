#!/usr/bin/env bash
# Installs every build and run dependency from Debian's packages, then configures and builds.
# Safe to run again: apt-get is skipped when everything is already there.
set -euo pipefail
cd "$(dirname "$0")"

packages=(
  build-essential cmake ninja-build ccache pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  zlib1g-dev libpng-dev libjpeg-dev libopenjp2-7-dev libexpat1-dev libfreetype-dev
  libogg-dev libvorbis-dev libvpx-dev libsquish-dev
  libgl-dev libglu1-mesa-dev libgl1-mesa-dri mesa-utils-bin
  libsdl2-dev libfontconfig-dev fontconfig fonts-dejavu-core fonts-liberation2
  unicode-data xvfb xauth
  # A scalable X font: with it SDL can open its message boxes under Xvfb, so the tests run against a box that opens.
  fonts-urw-base35
  clang libclang-rt-14-dev libstb-dev
  # The linker the build uses when present: it links the programs several times faster than the default one.
  lld
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update
  "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

build_dir=${BUILD_DIR:-build}
launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$PWD"
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
build_type=(-DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}")
# CI builds the same optimised code without debug information: nobody steps through its binaries, and leaving it
# out takes a quarter off the compile time on a small machine.
if [ -n "${CI:-}" ] && [ -z "${BUILD_TYPE:-}" ]; then
  build_type=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG")
fi
# CI builds from nothing, so it compiles against precompiled headers (ccache would not cache those compiles, which
# a build that lives on its cache needs more).
pch=()
[ -n "${CI:-}" ] && pch=(-DQV_PRECOMPILED_HEADERS=ON)
cmake -S . -B "$build_dir" -G Ninja "${build_type[@]}" "${launcher[@]}" "${pch[@]}"
cmake --build "$build_dir" --parallel "$(nproc)"
