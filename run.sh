#!/usr/bin/env bash
# Plays the sample game: builds the game and the sample tool when they changed, writes the sample into build/sample
# when it is missing or older than the tool, then starts the game there in a window.
#   ./run.sh [--driver OpenGL|D3D9] [--nosound] [--windowed|--fullscreen] [--data] [--chapter [N]]
#            [--intro|--closing-intro] [--touch [3g|4|ipad|ipad3]]
#   ./run.sh --record-demo|--play-demo|--demo|--demo2|--demo3 [--driver OpenGL|D3D9] [--nosound]
# The options go into the sample's Settings.xml: the graphics driver (OpenGL by default), no sound, a window (the
# default) or the whole screen, the loose "data" folder instead of the archive GloamTides.pak, and a start in a
# chapter (the first, or the one at place N of the chapter order, 1 to 6), in the first chapter's intro or in the
# closing intro instead of the splash screen; --touch plays with touch input on the device named (a window of its
# screen's shape), or, without a name, on the device the desktop's width chooses.
# The demo options play the sample's road by the road demo tool in build/demo: --record-demo drives the game by its
# script from the start to the chapter's end and records "Application.demo"; --play-demo replays that demo at its
# recorded pace; --demo records it when there is none yet, then replays it. --demo2 does the same with the second
# road (the menu's dialogs, the chapter's quest objects, rooms and every mini-game of its hall) in build/demo2, and
# --demo3 with the third (the whole story from a new profile, the credits and the bonus chapter) in build/demo3.
# The game runs one copy a user: while one runs, run.sh says so and starts none.
set -euo pipefail
cd "$(dirname "$0")"

demo=""
road=1
args=()
for arg in "$@"; do
  case "$arg" in
    --record-demo) demo=record ;;
    --play-demo) demo=play ;;
    --demo) demo=both ;;
    --demo2) demo=both; road=2 ;;
    --demo3) demo=both; road=3 ;;
    *) args+=("$arg") ;;
  esac
done

build_dir=${BUILD_DIR:-build}
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$PWD"
fi
if [ ! -f "$build_dir/build.ninja" ]; then
  echo "run: no build in '$build_dir' yet: run ./setup.sh first" >&2
  exit 1
fi
if [ -n "$demo" ]; then
  cmake --build "$build_dir" --parallel "$(nproc)" --target roaddemo
  tool=$build_dir/tools/roaddemo/roaddemo
  folder=$build_dir/demo
  if [ "$road" != 1 ]; then
    folder=$build_dir/demo$road
    args+=(--road "$road")
  fi
  if [ "$demo" = record ] || { [ "$demo" = both ] && [ ! -f "$folder/roaddemo.checkpoints" ]; }; then
    echo "run: recording the sample's road into $folder"
    "$tool" "$folder" record ${args[@]+"${args[@]}"}
  fi
  if [ "$demo" != record ]; then
    exec "$tool" "$folder" play --paced ${args[@]+"${args[@]}"}
  fi
  exit 0
fi
set -- ${args[@]+"${args[@]}"}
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

# The game allows one copy a user and a second one leaves at once without a word: say so here instead of showing
# nothing. The lock is the one the game takes (a file in $XDG_RUNTIME_DIR, else /tmp/<uid>, held with flock).
lock="${XDG_RUNTIME_DIR:-/tmp/$(id -u)}/Gloam Tides: The Hollowed Ashwaker_GlobalMutex.lock"
if [ -e "$lock" ] && command -v flock >/dev/null 2>&1 && ! flock -n "$lock" true 2>/dev/null; then
  echo "run: the game did not open: a copy of it is already running for this user (it holds '$lock')." >&2
  echo "run: close that copy first." >&2
  exit 1
fi
cd "$sample"
exec "$game"
