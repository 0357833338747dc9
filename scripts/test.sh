#!/usr/bin/env bash
# Installs what is missing, builds the tests with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs them. Exits non-zero on any failure.
#   scripts/test.sh                  builds everything, runs every test, then builds the
#                                    programs optimised with warnings as errors and runs the
#                                    memory-limit tests there, and the fuzz smoke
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
configure "$build" -DCMAKE_BUILD_TYPE=Debug -DTESLOOM_SANITIZE=ON -DTESLOOM_BUILD_TESTS=ON

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

if [ $# -eq 0 ]; then
  cmake --build "$build" -j "$jobs"
  "$root/scripts/test-programs.py" "$build" built --all
  ctest --test-dir "$build" --output-on-failure -j "$jobs"
  # The programs optimised as a distribution builds them (-O2), with warnings
  # as errors; and the tests that run Quorri under a memory limit, which a
  # program built with AddressSanitizer cannot start under.
  release="${TESLOOM_RELEASE_TEST_BUILD_DIR:-$root/build/release-check}"
  configure "$release" -DCMAKE_BUILD_TYPE=Release "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" \
    "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DTESLOOM_WERROR=ON -DTESLOOM_BUILD_TESTS=ON
  cmake --build "$release" -j "$jobs" --target Quorri TesloomApp console_memory_tests
  ctest --test-dir "$release" --output-on-failure -L memory -j "$jobs"
  # The fuzz targets run for a short time when clang's fuzzer runtime is present.
  if [ -x "$root/scripts/fuzz.sh" ]; then
    "$root/scripts/fuzz.sh" --smoke
  fi
  exit 0
fi

# A subset: ctest knows the tests of a GoogleTest program only once the
# program is built from its current sources, so those that are not are built
# first; then only what the chosen tests run.
programs="$root/scripts/test-programs.py"
# Builds the targets named one per line in $1 (none: nothing).
build_targets() {
  local targets
  [ -n "$1" ] || return 0
  mapfile -t targets <<< "$1"
  cmake --build "$build" -j "$jobs" --target "${targets[@]}"
  "$programs" "$build" built "${targets[@]}"
}
stale=$("$programs" "$build" stale "$@")
build_targets "$stale"
needed=$("$programs" "$build" needed "$@")
build_targets "$needed"
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$jobs" "$@"
