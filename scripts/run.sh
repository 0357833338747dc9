#!/usr/bin/env bash
# Installs what is missing, builds the programs in release mode and runs Quorri
# with the given arguments.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

build="${TESLOOM_BUILD_DIR:-$root/build/release}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESLOOM_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "${TESLOOM_JOBS:-$(nproc)}"

quorri="$build/console/Quorri"
if [ ! -x "$quorri" ]; then
  echo "Built the libraries in $build; the console program Quorri is not part of this build yet."
  exit 0
fi
exec "$quorri" "$@"
