#!/usr/bin/env bash
# Builds the sound tests and the DirectSound stand-in's tests under the thread sanitizer in their own build folder
# (clang) and runs both programs at once on SDL's dummy audio driver, whose thread calls the mixer as a sound card's
# would. A data race, a lock-order inversion or a failed test fails the run; each program's log is
# <build>/logs/<program>.log.
#   tsan/run.sh [GTEST_FILTER]
# Environment: TSAN_BUILD_DIR (default build-tsan in the repository), TSAN_BUILD_JOBS compile jobs (default all
# cores), TSAN_OPTIONS (default: stop at the first report, with both stacks of a lock-order inversion).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
build_dir=${TSAN_BUILD_DIR:-$repo/build-tsan}
filter=${1:-*}

if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$repo"
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
else
  launcher=()
fi
# Configured every time: the engine's libraries glob their folders, so a new source file needs a new configure.
if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S tsan -B "$build_dir" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
    >/dev/null
else
  cmake "$build_dir" >/dev/null
fi
cmake --build "$build_dir" --target tsan_tests --parallel "${TSAN_BUILD_JOBS:-$(nproc)}"

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
mkdir -p "$build_dir/logs"
# The sanitizer maps its shadow memory at fixed addresses, which some kernels' address randomisation collides with.
norandom=()
if command -v setarch >/dev/null 2>&1 && setarch "$(uname -m)" -R true 2>/dev/null; then
  norandom=(setarch "$(uname -m)" -R)
fi

declare -A pid_of=()
for program in engine/sound/tests/qv_sound_tests engine/platform/dsound/tests/qv_platform_dsound_tests; do
  exe="$build_dir/qvengine/$program"
  log="$build_dir/logs/${program##*/}.log"
  (cd "${exe%/*}" && "${norandom[@]}" "$exe" --gtest_filter="$filter" >"$log" 2>&1) &
  pid_of[$!]=$program
done
failed=0
for pid in "${!pid_of[@]}"; do
  program=${pid_of[$pid]}
  log="$build_dir/logs/${program##*/}.log"
  if wait "$pid"; then
    printf '%-28s ok    %s\n' "${program##*/}" "$(grep -E '^\[  PASSED  \]' "$log" | head -1)"
  else
    failed=1
    printf '%-28s FAILED (log: %s)\n' "${program##*/}" "$log"
    grep -E '^(WARNING: ThreadSanitizer|SUMMARY: ThreadSanitizer|\[  FAILED  \])' "$log" | head -10 || true
  fi
done
exit "$failed"
