#!/usr/bin/env bash
# Installs what is missing, builds the programs in release mode and runs Quorri
# with the given arguments. Without arguments it shows Quorri at work on the
# bundled examples: a JSON document and an XML document validated against
# their schemas (each with deliberate errors), a pretty-print, then a minify of
# a file with a syntax error.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

build="${TESLOOM_BUILD_DIR:-$root/build/release}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESLOOM_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "${TESLOOM_JOBS:-$(nproc)}"

quorri="$build/console/Quorri"
if [ $# -gt 0 ]; then
  exec "$quorri" "$@"
fi

examples="$root/resources/examples"
out="$build/examples"
mkdir -p "$out"
rm -f "$out/orders-pretty.json" "$out/broken-orders-min.json"

# Runs Quorri and reports its exit code without ending this script.
run() {
  echo "\$ Quorri $*"
  local status=0
  "$quorri" "$@" || status=$?
  echo "(exit code $status)"
  echo
}

run -v -verbose -s "$examples/orders.schema.json" "$examples/invalid-orders.json"
run -v -verbose "$examples/books.xml"

run -jspp -oj "$out/orders-pretty.json" "$examples/orders.json"
if [ -f "$out/orders-pretty.json" ]; then
  echo "Pretty-printed $examples/orders.json into $out/orders-pretty.json:"
  cat "$out/orders-pretty.json"
  echo
  echo
fi

# The output goes to the build folder so the bundled example stays as it is.
run -jsm -oj "$out/broken-orders-min.json" "$examples/broken-orders.json"
