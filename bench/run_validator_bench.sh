#!/usr/bin/env bash
# Builds the validator benchmark (release), generates a schema and an instance
# of the given size in megabytes (default 50) and validates them with our
# validator and with ajv-cli (npm packages ajv-cli and ajv-formats, installed
# into a temporary folder that is removed afterwards), printing MB/s and peak
# memory of each.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
size="${1:-50}"
build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESLOOM_BUILD_BENCH=ON \
  -DTESLOOM_BUILD_TESTS=OFF -DTESLOOM_BUILD_GUI=OFF >/dev/null
cmake --build "$build" --target validator_bench >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/tesloom-validator-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
schema="$work/schema.json"
instance="$work/instance.json"
"$build/bench/validator_bench" generate "$schema" "$instance" "$size"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/time -f "  (wall %e s, peak RSS %M kB)" "$build/bench/validator_bench" "$schema" "$instance"

if ! command -v npm >/dev/null; then
  echo "npm is not installed: no comparison with ajv-cli"
  exit 0
fi
(cd "$work" && npm install --silent --no-audit --no-fund --prefix "$work/ajv" ajv-cli ajv-formats \
  >/dev/null 2>&1) || { echo "ajv-cli could not be installed"; exit 0; }
ajv="$work/ajv/node_modules/.bin/ajv"
mb=$(awk -v b="$(stat -c %s "$instance")" 'BEGIN { printf "%.1f", b / 1e6 }')
start=$(date +%s.%N)
(cd "$work/ajv" && /usr/bin/time -o "$work/ajv.time" -f "%M" "$ajv" validate --spec=draft2020 -c ajv-formats \
  -s "$schema" -d "$instance" >"$work/ajv.out" 2>"$work/ajv.err") || true
end=$(date +%s.%N)
awk -v mb="$mb" -v s="$start" -v e="$end" -v rss="$(tail -1 "$work/ajv.time")" \
  'BEGIN { t = e - s; printf "ajv-cli: %s MB in %.2f s = %.1f MB/s, peak RSS %d MB\n", mb, t, mb / t, rss / 1024 }'
grep -hE " (valid|invalid)$" "$work/ajv.out" "$work/ajv.err" || tail -3 "$work/ajv.err"
