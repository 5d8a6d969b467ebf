#!/usr/bin/env bash
# Builds what changed and runs every test. OpenGL tests get a display from Xvfb; sound and windows use SDL's dummy
# drivers. Extra arguments go to ctest (for example: ./test.sh -R Pak).
set -euo pipefail
cd "$(dirname "$0")"

build_dir=${BUILD_DIR:-build}
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$PWD"
fi
if [ ! -f "$build_dir/build.ninja" ]; then
  launcher=()
  command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "${launcher[@]}"
fi
cmake --build "$build_dir" --parallel "$(nproc)"

export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-dummy}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
run=(ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)" "$@")
# -noreset: an X server resets itself whenever its last client leaves, and a client that connects during the reset
# is dropped. Test programs close their display connection and open another (one window after the next, one test
# program after the next), so without it a window fails to open by chance, the more often the busier the machine.
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "${run[@]}"
else
  "${run[@]}"
fi

# In CI the file-reader fuzzers get a smoke run too: built with clang and the sanitizers, each run 10 s on its corpus
# after every regression case is replayed. Locally: QV_FUZZ_SMOKE=1 ./test.sh, or fuzz/run.sh directly.
if [ -n "${CI:-}" ] || [ -n "${QV_FUZZ_SMOKE:-}" ]; then
  FUZZ_JOBS=${FUZZ_JOBS:-2} FUZZ_BUILD_DIR=${FUZZ_BUILD_DIR:-$PWD/build-fuzz} fuzz/run.sh "${QV_FUZZ_SECONDS:-10}"
fi

# In CI the sound threads get a thread-sanitizer run: the sound and DirectSound stand-in tests built with clang and
# -fsanitize=thread in their own folder. Locally: QV_TSAN=1 ./test.sh, or tsan/run.sh directly.
if [ -n "${CI:-}" ] || [ -n "${QV_TSAN:-}" ]; then
  TSAN_BUILD_DIR=${TSAN_BUILD_DIR:-$PWD/build-tsan} tsan/run.sh
fi

# In CI every benchmark program gets a smoke run: each benchmark once, for the least time it allows, no goal checked,
# so a benchmark that no longer runs fails CI (about two minutes on two cores). Locally: QV_BENCH_SMOKE=1 ./test.sh,
# or bench/run.sh --smoke directly.
if [ -n "${CI:-}" ] || [ -n "${QV_BENCH_SMOKE:-}" ]; then
  BENCH_BUILD_DIR=$(cd "$build_dir" && pwd) bench/run.sh --smoke
fi
