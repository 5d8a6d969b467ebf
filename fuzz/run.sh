#!/usr/bin/env bash
# Builds the fuzz harnesses with clang in their own build folder and runs each one on its seed corpus for SECONDS
# (default 60), stopping at the first finding: its reproducer is kept under <build>/findings/<reader>/ and the
# script exits non-zero. Inputs that found new paths are kept under <build>/corpus/<reader>/ for the next run.
# SECONDS 0 only replays: every regression and every seed once, no fuzzing (the quick check for CI).
#   fuzz/run.sh [SECONDS]
# Environment: FUZZ_BUILD_DIR (default build-fuzz in the repository), FUZZ_JOBS harnesses at once (default 1),
# FUZZ_ONLY a space-separated list of readers to build and run (default all; "game" stands for the readers the game
# adds), FUZZ_BUILD_JOBS compile jobs (default all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
seconds=${1:-60}
if ! [[ "$seconds" =~ ^[0-9]+$ ]]; then
  echo "usage: fuzz/run.sh [SECONDS]" >&2
  exit 2
fi
build_dir=${FUZZ_BUILD_DIR:-$repo/build-fuzz}
jobs=${FUZZ_JOBS:-1}

# Per reader: the longest input tried and the largest single allocation allowed (MB). Readers that only copy what
# the file holds get a small limit; images may allocate their stated size (up to 16384 x 16384 pixels), video the
# frame ring of its stated size (up to 4096 x 4096), sound decoders their blocks and the Ogg codebooks.
# The game's readers load a whole chapter of the written content around their file (chapter, chapterstate).
game_readers="chapter chapterstate guide playlist subtitles trophy tutorial gamesettings"
declare -A max_len=([pak]=65536 [archive]=70000 [xml]=65536 [config]=65536 [locale]=65536 [demo]=65536 [fontlayout]=65536
  [soundbank]=65536 [scene]=65536 [place]=65536 [logic]=65536)
declare -A malloc_mb=([pak]=16 [archive]=16 [xml]=32 [config]=16 [locale]=32 [demo]=16 [fontlayout]=16
  [sample]=64 [soundbank]=32 [video]=256 [scene]=32 [place]=64 [logic]=32 [glim]=64
  [chapter]=128 [chapterstate]=128 [guide]=64 [playlist]=32 [subtitles]=64 [trophy]=64 [tutorial]=32 [gamesettings]=32)
for reader in $game_readers; do
  max_len[$reader]=65536
done
default_max_len=262144
default_malloc_mb=1100
# Seconds one input may take before it counts as a hang: an image at the size cap takes several under the sanitizers.
declare -A timeout=([pak]=10 [archive]=10 [xml]=10 [config]=10 [locale]=10 [demo]=10 [fontlayout]=10
  [sample]=10 [soundbank]=10 [scene]=10 [place]=10 [logic]=10 [glim]=10
  [chapter]=20 [chapterstate]=20 [guide]=10 [playlist]=10 [subtitles]=10 [trophy]=10 [tutorial]=10 [gamesettings]=10)
default_timeout=30

if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$repo"
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
else
  launcher=()
fi
# Configured every time: the engine's libraries glob their folders, so a new source file needs a new configure.
if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S fuzz -B "$build_dir" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}"
else
  cmake "$build_dir" >/dev/null
fi
readers=()
targets=(fuzzers)
if [ -n "${FUZZ_ONLY:-}" ]; then
  for reader in $FUZZ_ONLY; do
    if [ "$reader" = game ]; then
      read -r -a group <<<"$game_readers"
      readers+=("${group[@]}")
    else
      readers+=("$reader")
    fi
  done
  targets=("${readers[@]/#/fuzz_}")
fi
cmake --build "$build_dir" --target "${targets[@]}" --parallel "${FUZZ_BUILD_JOBS:-$(nproc)}"

if [ ${#readers[@]} -eq 0 ]; then
  for exe in "$build_dir"/fuzz_*; do
    [ -x "$exe" ] && readers+=("${exe##*/fuzz_}")
  done
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1:allocator_may_return_null=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

# Runs one harness; its log is <build>/logs/<reader>.log.
run_one() {
  local reader=$1
  local exe="$build_dir/fuzz_$reader"
  local work="$build_dir/corpus/$reader" findings="$build_dir/findings/$reader"
  rm -rf "$findings"
  mkdir -p "$work" "$findings" "$build_dir/logs"
  local hang=${timeout[$reader]:-$default_timeout}
  # libFuzzer's own hang report can deadlock inside the sanitizer's allocator; past this the harness is killed and
  # counts as a finding all the same.
  local guard=(timeout -k 10 $((seconds + 4 * hang + 300)))
  local inputs=("$work") options=(-timeout="$hang" -rss_limit_mb=2560
    -malloc_limit_mb="${malloc_mb[$reader]:-$default_malloc_mb}" -artifact_prefix="$findings/")
  [ -d "fuzz/corpus/$reader" ] && inputs+=("fuzz/corpus/$reader")
  # Every earlier finding is replayed whole first (a corpus folder would cut it to the length limit).
  if [ -d "fuzz/regressions/$reader" ]; then
    inputs+=("fuzz/regressions/$reader")
    local old=()
    mapfile -t old < <(find "fuzz/regressions/$reader" -type f | sort)
    if [ ${#old[@]} -gt 0 ]; then
      "${guard[@]}" "$exe" "${options[@]}" "${old[@]}" >"$build_dir/logs/$reader.log" 2>&1 || return 1
    fi
  fi
  local limit=(-max_total_time="$seconds")
  [ "$seconds" -eq 0 ] && limit=(-runs=0)
  # In the background, so that a finding elsewhere can stop this harness through the trap.
  "${guard[@]}" "$exe" "${options[@]}" "${limit[@]}" -max_len="${max_len[$reader]:-$default_max_len}" \
    -print_final_stats=1 "${inputs[@]}" >>"$build_dir/logs/$reader.log" 2>&1 &
  local child=$!
  trap 'kill "$child" 2>/dev/null; wait "$child"; exit 143' TERM
  wait "$child"
}

report() {
  local reader=$1 status=$2 log="$build_dir/logs/$1.log"
  local runs rate
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  printf '%-12s %-8s %12s executions %8s/s\n' "$reader" "$status" "${runs:-?}" "${rate:-?}"
}

failed=
declare -A pid_of=()
finish() {
  # Waits for any one harness; a finding stops the others.
  local done_pid status=0 reader
  wait -n -p done_pid "${!pid_of[@]}" || status=$?
  reader=${pid_of[$done_pid]}
  unset "pid_of[$done_pid]"
  if [ "$status" -eq 0 ]; then
    report "$reader" ok
    return
  fi
  report "$reader" FINDING
  failed=$reader
  for pid in "${!pid_of[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${!pid_of[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  pid_of=()
}

echo "fuzzing ${#readers[@]} reader(s) for ${seconds}s each, $jobs at a time"
for reader in "${readers[@]}"; do
  [ -n "$failed" ] && break
  run_one "$reader" &
  pid_of[$!]=$reader
  while [ ${#pid_of[@]} -ge "$jobs" ] && [ -z "$failed" ]; do
    finish
  done
done
while [ ${#pid_of[@]} -gt 0 ] && [ -z "$failed" ]; do
  finish
done

if [ -n "$failed" ]; then
  log="$build_dir/logs/$failed.log"
  echo
  grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error)' "$log" | head -5 || true
  echo "finding in '$failed': reproducer(s):"
  if ! ls -1 "$build_dir/findings/$failed"/* 2>/dev/null; then
    # A replayed regression fails on its own file.
    sed -n 's/^Running: //p' "$log" | tail -1
  fi
  echo "log: $log"
  exit 1
fi
echo "no findings"
