#!/usr/bin/env bash
# Installs what is missing, builds the tests with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs them. Exits non-zero on any failure.
#   scripts/test.sh                  builds everything, runs every test, builds the programs
#                                    optimised with warnings as errors (beside the sanitizer
#                                    build) and runs the memory-limit tests there, and the
#                                    fuzz smoke
#   scripts/test.sh CTEST-ARGS...    builds only the programs the chosen tests run
#                                    (e.g. -R LargeCSV) and runs those tests, no fuzzing
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

build="${TESLOOM_TEST_BUILD_DIR:-$root/build/test}"
jobs="${TESLOOM_JOBS:-$(nproc)}"
# Paths inside the checkout are hashed relative to it, so a fresh checkout
# elsewhere reuses what ccache compiled before.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
# The window libraries share precompiled toolkit headers; without these
# allowances ccache refuses every source that includes them.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
# The code model of CMake's file API tells scripts/test-programs.py which
# program is made of which sources.
mkdir -p "$build/.cmake/api/v1/query"
touch "$build/.cmake/api/v1/query/codemodel-v2"
# Configures build folder $1 with the options after it when it has no build
# files yet or was configured with other options. Otherwise it only brings the
# build files up to date, as every build does first (CMake runs again when a
# CMakeLists.txt changed or a globbed folder gained or lost a file), so that
# the code model the selection of a subset reads is current.
configure() {
  local folder=$1
  shift
  local stamp="$folder/.tesloom-configured-with"
  if [ ! -f "$folder/build.ninja" ] || [ "$(cat "$stamp" 2>/dev/null)" != "$*" ]; then
    cmake -S "$root" -B "$folder" -G Ninja "$@" >/dev/null
    echo "$*" > "$stamp"
  else
    ninja -C "$folder" build.ninja >/dev/null
  fi
}
# Debian's interpreter (installed above) runs the helper scripts where it is
# there: a version manager's shim first in PATH costs seconds at every call.
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3
programs() { "$python" "$root/scripts/test-programs.py" "$@"; }

if [ $# -eq 0 ]; then
  # The optimised build (programs at -O2 as a distribution builds them, with
  # warnings as errors, and the tests that run Quorri under a memory limit,
  # which a program built with AddressSanitizer cannot start under) and the
  # fuzz targets' build need nothing of the sanitizer build. They run beside
  # it below its priority: they fill the cores that its configuration and its
  # long links leave idle and yield them to it and to ctest otherwise.
  release="${TESLOOM_RELEASE_TEST_BUILD_DIR:-$root/build/release-check}"
  side_log="$build/side-builds.log"
  (
    renice -n 10 -p "$BASHPID" >/dev/null
    configure "$release" -DCMAKE_BUILD_TYPE=Release "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" \
      "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DTESLOOM_WERROR=ON -DTESLOOM_BUILD_TESTS=ON
    cmake --build "$release" -j "$jobs" --target Quorri TesloomApp console_memory_tests
    if [ -x "$root/scripts/fuzz.sh" ]; then
      "$root/scripts/fuzz.sh" --build
    fi
  ) > "$side_log" 2>&1 &
  side_builds=$!
  # A run that stops early leaves no build behind it.
  trap 'wait "$side_builds" 2>/dev/null || true' EXIT
fi
configure "$build" -DCMAKE_BUILD_TYPE=Debug -DTESLOOM_SANITIZE=ON -DTESLOOM_BUILD_TESTS=ON

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

if [ $# -eq 0 ]; then
  cmake --build "$build" -j "$jobs"
  programs "$build" built --all
  echo "test.sh: sanitizer build done after $SECONDS s"
  # Each GoogleTest program runs whole, in its shards, rather than once per
  # test: the sanitizers' start-up and exit would cost more than most tests.
  TESLOOM_TESTS_BY_PROGRAM=1 ctest --test-dir "$build" --output-on-failure -j "$jobs"
  echo "test.sh: tests done after $SECONDS s"
  status=0
  wait "$side_builds" || status=$?
  cat "$side_log"
  if [ "$status" -ne 0 ]; then
    echo "test.sh: the optimised or the fuzz build failed"
    exit "$status"
  fi
  echo "test.sh: optimised and fuzz builds done after $SECONDS s"
  # The fuzz smoke, one fuzzer per core, beside the few memory-limit tests.
  fuzz=0
  if [ -x "$root/scripts/fuzz.sh" ]; then
    "$root/scripts/fuzz.sh" --smoke &
    fuzz=$!
  fi
  status=0
  ctest --test-dir "$release" --output-on-failure -L memory -j "$jobs" || status=$?
  if [ "$fuzz" -ne 0 ]; then
    wait "$fuzz" || status=1
  fi
  echo "test.sh: all done after $SECONDS s"
  exit "$status"
fi

# A subset: ctest knows the tests of a GoogleTest program only once the
# program is built from its current sources, so those that are not are built
# first; then only what the chosen tests run.
# Builds the targets named one per line in $1 (none: nothing).
build_targets() {
  local targets
  [ -n "$1" ] || return 0
  mapfile -t targets <<< "$1"
  cmake --build "$build" -j "$jobs" --target "${targets[@]}"
  programs "$build" built "${targets[@]}"
}
# One process per test here, so that -R can choose single tests.
unset TESLOOM_TESTS_BY_PROGRAM
stale=$(programs "$build" stale "$@")
build_targets "$stale"
needed=$(programs "$build" needed "$@")
build_targets "$needed"
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$jobs" "$@"
