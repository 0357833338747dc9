#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in their own build folder and runs them.
#   scripts/fuzz.sh --smoke        each target for 10 seconds (what the test run does)
#   scripts/fuzz.sh --build        builds the targets and runs none
#   scripts/fuzz.sh [SECONDS]      each target for SECONDS (default 300)
# Does nothing, successfully, when clang or its fuzzer runtime is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

seconds=300
if [ "${1:-}" = "--smoke" ]; then
  seconds=10
elif [ "${1:-}" = "--build" ]; then
  seconds=0
elif [ -n "${1:-}" ]; then
  seconds="$1"
fi

if ! command -v clang >/dev/null 2>&1 || ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang is not installed; skipping"
  exit 0
fi
if ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  echo "fuzz: clang's fuzzer runtime is not installed; skipping"
  exit 0
fi

build="${TESLOOM_FUZZ_BUILD_DIR:-$root/build/fuzz}"
jobs="${TESLOOM_JOBS:-$(nproc)}"
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTESLOOM_BUILD_FUZZ=ON
  "-DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link,address"
  "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link,address"
  -DTESLOOM_BUILD_TESTS=OFF -DTESLOOM_BUILD_BENCH=OFF -DTESLOOM_BUILD_GUI=OFF)
# Configured only when the folder has no build files yet or other options (a
# fresh configuration takes half a minute); the build brings them up to date.
stamp="$build/.tesloom-configured-with"
if [ ! -f "$build/build.ninja" ] || [ "$(cat "$stamp" 2>/dev/null)" != "${options[*]}" ]; then
  cmake -S "$root" -B "$build" -G Ninja "${options[@]}" >/dev/null
  echo "${options[*]}" > "$stamp"
fi
targets=$(find "$root/fuzz" -name 'fuzz_*.cpp' -exec basename {} .cpp \; | sort)
# shellcheck disable=SC2086
cmake --build "$build" -j "$jobs" --target $targets
[ "$seconds" -gt 0 ] || exit 0

# Runs one target for the chosen time; its output goes to its log.
run_target() {
  local target=$1
  local corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  local seeds="$root/fuzz/seeds/$target"
  # The dictionary of the target's surface (fuzz/json.dict for fuzz_json_*);
  # schemas are JSON texts, so the schema target has the JSON tokens as well.
  local surface=${target#fuzz_}
  surface=${surface%%_*}
  local dict="$build/$target.dict"
  if [ "$surface" = jsonschema ]; then
    cat "$root/fuzz/json.dict" "$root/fuzz/jsonschema.dict" > "$dict"
  else
    cp "$root/fuzz/$surface.dict" "$dict"
  fi
  local args=("$corpus" "-dict=$dict")
  [ -d "$seeds" ] && args+=("$seeds")
  ASAN_OPTIONS=detect_leaks=1 "$build/fuzz/$target" -max_total_time="$seconds" \
    -rss_limit_mb=4096 -timeout=20 -print_final_stats=1 -artifact_prefix="$build/" "${args[@]}" \
    > "$build/$target.log" 2>&1
}

# Each fuzzer uses one core: the targets run side by side, as many at once as
# there are jobs, so the smoke run takes about one target's time.
declare -A pids
for target in $targets; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  echo "fuzz: $target for $seconds s"
  run_target "$target" &
  pids[$target]=$!
done

status=0
for target in $targets; do
  if ! wait "${pids[$target]}"; then
    echo "fuzz: $target FAILED; see $build/$target.log"
    tail -40 "$build/$target.log"
    status=1
  fi
done
exit $status
