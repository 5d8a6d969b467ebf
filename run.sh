#!/usr/bin/env bash
# Plays the sample game: builds the game and the sample tool when they changed, writes the sample into build/sample
# when it is missing or older than the tool, then starts the game there in a window.
#   ./run.sh [--driver OpenGL|D3D9] [--nosound] [--windowed|--fullscreen] [--data] [--chapter]
# The options go into the sample's Settings.xml: the graphics driver (OpenGL by default), no sound, a window (the
# default) or the whole screen, the loose "data" folder instead of the archive GloamTides.pak, and a start in the
# first chapter instead of the splash screen.
set -euo pipefail
cd "$(dirname "$0")"

build_dir=${BUILD_DIR:-build}
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$PWD"
fi
if [ ! -f "$build_dir/build.ninja" ]; then
  echo "run: no build in '$build_dir' yet: run ./setup.sh first" >&2
  exit 1
fi
cmake --build "$build_dir" --parallel "$(nproc)" --target GloamTides samplegame

tool=$build_dir/tools/samplegame/samplegame
game=$PWD/$build_dir/engine/app/main/GloamTides
sample=$build_dir/sample
if [ ! -f "$sample/GloamTides.pak" ] || [ "$tool" -nt "$sample/GloamTides.pak" ]; then
  echo "run: writing the sample game into $sample"
  "$tool" "$sample" "$@"
else
  "$tool" "$sample" --settings-only "$@"
fi

cd "$sample"
exec "$game"
