#!/usr/bin/env bash
# Copies the files of the sample game that the game's own readers take into the seed corpora under fuzz/corpus/:
# the sample is written with its own writer (the samplegame tool of a normal build) into a temporary folder.
#   fuzz/seeds/game-seeds.sh [SAMPLEGAME]   # default build/tools/samplegame/samplegame
# The chapter state record has no file of the sample: its seed is the state of a freshly loaded chapter, written by
# the harness itself (QV_FUZZ_WRITE_STATE=<file> build-fuzz/fuzz_chapterstate), and the chapter list that loads and
# plays over the chapter harness's content is that content's own (QV_FUZZ_WRITE_LIST=<file> build-fuzz/fuzz_chapter).
set -euo pipefail
cd "$(dirname "$0")/../.."
tool=${1:-build/tools/samplegame/samplegame}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$tool" "$out/sample" --nosound --data >/dev/null
xml="$out/sample/data/xml"
copy() {
  mkdir -p "fuzz/corpus/$1"
  cp "$xml/$2" "fuzz/corpus/$1/$3"
}
copy chapter chapter1.xml sample-chapter1.xml
copy chapter chapter4.xml sample-chapter4.xml
copy playlist MusicPlaylist.xml sample-playlist.xml
copy guide guide.xml sample-guide.xml
copy tutorial tutorial.xml sample-tutorial.xml
copy subtitles video.xml sample-video.xml
copy trophy trophy.xml sample-trophy.xml
copy gamesettings game.xml sample-game.xml
echo "seeds written from $tool"
