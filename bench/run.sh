#!/usr/bin/env bash
# Builds the benchmarks and runs every engine/reference pair, printing one line per pair: the engine's figure, the
# reference's figure, their ratio and the goal it is held to. Figures are medians of BENCH_REPETITIONS runs (default
# 3) of CPU time, which a busy machine disturbs less than wall time; the draw pairs are frames per second from wall
# time, since their rasterisers run on threads of their own. The draw pairs need a display: without DISPLAY they run
# under xvfb-run (Debian's xvfb), as OpenGL on Mesa's llvmpipe.
#   bench/run.sh
# The road pairs run the sample game: its start-up as a process of its own against a bare SDL2 OpenGL program (both
# under Xvfb), its first chapter's load and frames in the game's states over the null driver; the played road's
# memory runs last, alone in its program.
# The sound, video and mixing pairs make their test files (Ogg, IMA ADPCM and PCM WAV, VP8 clip) at start, with the
# libraries' encoders and the tests' WAV writer.
# Environment: BENCH_BUILD_DIR (default build in the repository), BENCH_BUILD_JOBS compile jobs (default all cores),
# BENCH_REPETITIONS. Exits non-zero when a benchmark fails to run; a missed goal only shows in the table.
#   bench/run.sh --smoke
# runs every benchmark of every program once, for the least time each allows (one repetition, the fixed iteration
# counts as they are), and checks only that each ran: a program that fails or a benchmark that reports an error
# makes it exit non-zero. test.sh runs it so in CI.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
build_dir=${BENCH_BUILD_DIR:-$repo/build}
repetitions=${BENCH_REPETITIONS:-3}
smoke=
if [[ ${1:-} == --smoke ]]; then
  smoke=1
fi
programs=(qv_file_bench qv_string_bench qv_atlas_bench qv_draw_bench qv_sound_bench qv_video_bench qv_mix_bench
  qv_keyframe_bench qv_place_file_bench qv_place_draw_bench qv_road_start_bench qv_road_chapter_bench)

if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$repo"
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
else
  launcher=()
fi
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "${launcher[@]}" >/dev/null
cmake --build "$build_dir" --target "${programs[@]}" --parallel "${BENCH_BUILD_JOBS:-$(nproc)}"

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT

if [[ -n $smoke ]]; then
  failed=0
  started=$SECONDS
  for program in "${programs[@]}"; do
    runner=(env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy)
    if [[ $program == qv_draw_bench || $program == qv_road_start_bench ]]; then
      # These open real windows: test.sh's dummy video driver is not for them.
      runner=(env -u SDL_VIDEODRIVER -u SDL_AUDIODRIVER)
      if [[ -z ${DISPLAY:-} ]]; then
        runner+=(xvfb-run -a -s "-screen 0 1024x768x24 -noreset")
      fi
    fi
    filter=.
    if [[ $program == qv_road_chapter_bench ]]; then
      # The memory benchmark runs alone in its program, below.
      filter=-RoadMemory
    fi
    program_started=$SECONDS
    if ! "${runner[@]}" "$build_dir/bench/$program" --benchmark_filter="$filter" --benchmark_min_time=0 \
        --benchmark_repetitions=1 \
        --benchmark_format=json --benchmark_out="$results/$program.json" --benchmark_out_format=json \
        >"$results/$program.log" 2>&1; then
      echo "bench smoke: $program FAILED" >&2
      tail -n 20 "$results/$program.log" >&2
      failed=1
    fi
    echo "bench smoke: $program ran in $((SECONDS - program_started)) s" >&2
  done
  if ! SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$build_dir/bench/qv_road_chapter_bench" \
      --benchmark_filter='^RoadMemory' --benchmark_format=json --benchmark_out="$results/memory.json" \
      --benchmark_out_format=json >"$results/memory.log" 2>&1; then
    echo "bench smoke: qv_road_chapter_bench (memory) FAILED" >&2
    tail -n 20 "$results/memory.log" >&2
    failed=1
  fi
  # A benchmark that skipped with an error still lets its program end well.
  python3 - "$results" <<'PY' || failed=1
import glob, json, sys
errors = 0
count = 0
for path in sorted(glob.glob(sys.argv[1] + "/*.json")):
    with open(path) as f:
        for b in json.load(f)["benchmarks"]:
            count += 1
            if b.get("error_occurred"):
                print(f"bench smoke: {b['name']}: {b.get('error_message', 'error')}", file=sys.stderr)
                errors += 1
print(f"bench smoke: {count} benchmarks ran, {errors} reported an error", file=sys.stderr)
sys.exit(1 if errors or count == 0 else 0)
PY
  echo "bench smoke: $((SECONDS - started)) s in all" >&2
  exit $failed
fi
for program in "${programs[@]}"; do
  echo "running $program" >&2
  runner=()
  if [[ ($program == qv_draw_bench || $program == qv_road_start_bench) && -z ${DISPLAY:-} ]]; then
    # Without -noreset the server resets when the program's last display connection closes and may drop the next.
    runner=(xvfb-run -a -s "-screen 0 1024x768x24 -noreset")
  fi
  options=()
  if [[ $program == qv_sound_bench || $program == qv_video_bench || $program == qv_mix_bench ||
        $program == qv_keyframe_bench || $program == qv_place_file_bench || $program == qv_place_draw_bench ||
        $program == qv_road_chapter_bench ]]; then
    # Each side's repetitions spread over the run, so that a burst of load elsewhere falls on both sides.
    options=(--benchmark_enable_random_interleaving=true)
  fi
  "${runner[@]}" "$build_dir/bench/$program" --benchmark_filter='_Engine|_Reference' "${options[@]}" \
    --benchmark_repetitions="$repetitions" \
    --benchmark_report_aggregates_only=true --benchmark_format=json --benchmark_out="$results/$program.json" \
    --benchmark_out_format=json >/dev/null
done
echo "running qv_road_chapter_bench (memory)" >&2
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$build_dir/bench/qv_road_chapter_bench" --benchmark_filter='^RoadMemory' \
  --benchmark_format=json --benchmark_out="$results/memory.json" --benchmark_out_format=json >/dev/null

echo "cores: $(nproc), date: $(date -u '+%Y-%m-%d %H:%M UTC')"
python3 - "$results" <<'PY'
import glob, json, re, sys

runs = {}
memory = None
for path in glob.glob(sys.argv[1] + "/*.json"):
    with open(path) as f:
        for b in json.load(f)["benchmarks"]:
            if b["run_name"].startswith("RoadMemory"):
                memory = b
            elif b.get("aggregate_name") == "median":
                # Wall-time benchmarks and those with a minimum time, an iteration count or a timing of their own
                # carry it in their name.
                name = re.sub(r"/(min_time:[0-9.]+|iterations:[0-9]+|process_time|real_time|manual_time)", "",
                              b["run_name"])
                runs[name] = b

def ms(b, key="cpu_time"):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
    return b[key] * scale

def fmt_ms(v):
    if v < 1e-3:
        return f"{v * 1e6:.1f} ns"
    if v < 1:
        return f"{v * 1e3:.1f} us"
    return f"{v:.1f} ms"

# (pair, engine run, reference run, figure, goal): "speed" compares reference time over engine time (throughput,
# at least the goal), "time" engine time over reference time (at most the goal), "density" engine density over
# reference density (at least the goal), "fps" frames per second from wall time (engine over reference, at least
# the goal), "wall" the engine's wall (or manually timed) time over the reference's (at most the goal), "seconds"
# the engine's wall time beside its ratio to the reference (under the goal in seconds), "awake" as "wall" with the
# engine's designed sleeps taken out of its time, "per object" the engine's time over the reference's beside the engine's time per object (under the goal
# in microseconds).
pairs = [
    ("pak 256 MB, plain entries", "PakRead_Engine/scrambled:0", "PakRead_Reference/scrambled:0", "speed", 0.9),
    ("pak 256 MB, scrambled entries", "PakRead_Engine/scrambled:1", "PakRead_Reference/scrambled:1", "speed", 0.8),
    ("XML 5 MB, CXMLFile vs Expat", "XmlParse_Engine", "XmlParse_Reference", "time", 1.5),
    ("atlas 1,000 rects, density", "AtlasPack_Engine", "AtlasPack_Reference", "density", 1.0),
    ("atlas 1,000 rects, time", "AtlasPack_Engine", "AtlasPack_Reference", "time", 3.0),
]
for n in (8, 64, 1024):
    pairs.append((f"string copy, {n} bytes", f"StringCopy_Engine/{n}", f"StringCopy_Reference/{n}", "time", 1.0))
for n in (8, 64, 1024):
    pairs.append((f"string append x8, {n} bytes", f"StringAppend_Engine/{n}", f"StringAppend_Reference/{n}", "time",
                  1.5))
pairs.append(("draw 20,000 quads, OpenGL vs SDL", "DrawOpenGL_Engine", "DrawOpenGL_Reference", "fps", 1.0))
pairs.append(("draw 20,000 quads, D3D9 soft vs SDL", "DrawSoft_Engine", "DrawSoft_Reference", "fps", 1.0))
pairs.append(("Ogg 60 s stereo vs ov_read", "OggDecode_Engine", "OggDecode_Reference", "time", 1.1))
pairs.append(("IMA ADPCM 60 s stereo vs plain", "AdpcmDecode_Engine", "AdpcmDecode_Reference", "time", 1.0))
# CPU time of the whole process: the buffered decoder decodes on a thread of its own.
pairs.append(("VP8 640x480 10 s vs libvpx loop", "Vp8Decode_Engine", "Vp8Decode_Reference", "time", 1.10))
pairs.append(("mix 32 voices 10 s vs SDL_Mix", "Mix_Engine", "Mix_Reference", "time", 1.0))
pairs.append(("mix 32 voices 22->44 kHz vs SDL", "MixResampled_Engine", "MixResampled_Reference", "time", 1.0))
pairs.append(("keys 10,000 x 100 x 600 vs plain", "Keyframes_Engine", "Keyframes_Reference", "time", 2.0))
for n in (1000, 5000, 20000):
    pairs.append((f"place file {n:,} objects vs fread", f"PlaceFile_Engine/objects:{n}",
                  f"PlaceFile_Reference/objects:{n}", "per object", 2.0))
pairs.append(("place 4,000 parented vs unparented", "PlaceLinks_Engine", "PlaceLinks_Reference", "time", 1.5))
pairs.append(("place 5,000 sprites x 10 layers", "PlaceDraw_Engine", "PlaceDraw_Reference", "time", 1.3))
for n in (1000, 4000, 16000):
    pairs.append((f"place chain {n:,} deep vs flat", f"PlaceChain_Engine/{n}", f"PlaceChain_Reference/{n}",
                  "time", 1.5))
pairs.append(("start-up to the menu vs bare SDL GL", "RoadStart_Engine", "RoadStart_Reference", "awake", 3.0))
pairs.append(("chapter load vs one fread a file", "RoadLoad_Engine", "RoadLoad_Reference", "seconds", 0.5))
pairs.append(("location 600 frames vs draw items", "RoadFrames_Engine", "RoadFrames_Reference", "time", 2.0))

print(f"{'pair':36} {'engine':>14} {'reference':>14} {'ratio':>7}  goal")
missing = 0
for name, engine, reference, kind, goal in pairs:
    e, r = runs.get(engine), runs.get(reference)
    if e is None or r is None:
        print(f"{name:36} {'-':>14} {'-':>14} {'-':>7}  did not run")
        missing += 1
        continue
    if kind == "density":
        ev, rv = e["density"], r["density"]
        ratio, shown, met = ev / rv, (f"{ev:.3f}", f"{rv:.3f}"), ev / rv >= goal
        goal_text = f">= {goal} (density)"
    elif kind == "fps":
        ev, rv = 1e3 / ms(e, "real_time"), 1e3 / ms(r, "real_time")
        ratio, shown, met = ev / rv, (f"{ev:.1f} fps", f"{rv:.1f} fps"), ev / rv >= goal
        goal_text = f">= {goal} of its frame rate"
    elif kind == "per object":
        objects = int(engine.rsplit(":", 1)[1])
        per_object = ms(e) * 1e3 / objects
        ratio = ms(e) / ms(r)
        shown, met = (fmt_ms(ms(e)), fmt_ms(ms(r))), per_object < goal
        goal_text = f"{per_object:.2f} us an object, < {goal} us"
    elif kind == "wall":
        ratio = ms(e, "real_time") / ms(r, "real_time")
        shown = (fmt_ms(ms(e, "real_time")), fmt_ms(ms(r, "real_time")))
        met, goal_text = ratio <= goal, f"<= {goal} x its time"
    elif kind == "awake":
        # The start-up without the loading run's designed wait (the main thread's sleeps before the frame).
        awake = ms(e, "real_time") - e.get("asleep_ms", 0.0)
        ratio = awake / ms(r, "real_time")
        shown = (fmt_ms(awake), fmt_ms(ms(r, "real_time")))
        met, goal_text = ratio <= goal, f"<= {goal} x its time (without the designed wait)"
    elif kind == "seconds":
        ratio = ms(e, "real_time") / ms(r, "real_time")
        shown = (fmt_ms(ms(e, "real_time")), fmt_ms(ms(r, "real_time")))
        met, goal_text = ms(e, "real_time") < goal * 1e3, f"< {goal} s"
    elif kind == "speed":
        ratio = ms(r) / ms(e)
        shown, met, goal_text = (fmt_ms(ms(e)), fmt_ms(ms(r))), ratio >= goal, f">= {goal} of its throughput"
    else:
        ratio = ms(e) / ms(r)
        shown, met, goal_text = (fmt_ms(ms(e)), fmt_ms(ms(r))), ratio <= goal, f"<= {goal} x its time"
    print(f"{name:36} {shown[0]:>14} {shown[1]:>14} {ratio:7.2f}  {goal_text}: {'met' if met else 'MISSED'}")
if memory is None:
    print(f"{'played road memory':36} {'-':>14} {'-':>14} {'-':>7}  did not run")
    missing += 1
else:
    peak, held = memory["peak_rss_mb"], memory["textures_mb"] + memory["sounds_mb"]
    ratio = peak / held if held > 0 else float("inf")
    print(f"{'played road memory vs textures+sounds':36} {peak:>11.1f} MB {held:>11.1f} MB {ratio:7.2f}  < 2.0 x: "
          f"{'met' if ratio < 2.0 else 'MISSED'}")
sys.exit(1 if missing else 0)
PY
