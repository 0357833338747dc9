#!/usr/bin/env bash
# Installs what is missing, builds every test with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs them all. Exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

build="${TESLOOM_TEST_BUILD_DIR:-$root/build/test}"
jobs="${TESLOOM_JOBS:-$(nproc)}"
# Paths inside the checkout are hashed relative to it, so a fresh checkout
# elsewhere reuses what ccache compiled before.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESLOOM_SANITIZE=ON \
  -DTESLOOM_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j "$jobs"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"

# The fuzz targets run for a short time when clang's fuzzer runtime is present.
if [ -x "$root/scripts/fuzz.sh" ]; then
  "$root/scripts/fuzz.sh" --smoke
fi
