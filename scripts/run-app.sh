#!/usr/bin/env bash
# Installs what is missing, builds the programs in release mode and starts the
# windowed program TesloomApp with the given arguments (files to open). A
# second start with a file hands the file to the running instance.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

build="${TESLOOM_BUILD_DIR:-$root/build/release}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESLOOM_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "${TESLOOM_JOBS:-$(nproc)}" --target TesloomApp
exec "$build/app/TesloomApp" "$@"
