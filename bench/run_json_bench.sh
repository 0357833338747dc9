#!/usr/bin/env bash
# Builds the benchmark (release), generates a JSON file of the given size in
# megabytes (default 100) and compares the parser with Python's json module.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
size="${1:-100}"
build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESLOOM_BUILD_BENCH=ON \
  -DTESLOOM_BUILD_TESTS=OFF -DTESLOOM_BUILD_GUI=OFF >/dev/null
cmake --build "$build" --target json_parse_bench >/dev/null
file="${TMPDIR:-/tmp}/tesloom-bench-$size.json"
[ -f "$file" ] || "$build/bench/json_parse_bench" generate "$file" "$size"
"$build/bench/json_parse_bench" null "$file"
"$build/bench/json_parse_bench" tree "$file"
python3 - "$file" <<'PY'
import json, resource, sys, time
start = time.perf_counter()
json.load(open(sys.argv[1], encoding="utf-8"))
seconds = time.perf_counter() - start
size = len(open(sys.argv[1], "rb").read()) / 1e6
rss = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
print(f"python3 json.load: {size:.1f} MB in {seconds:.2f} s = {size / seconds:.1f} MB/s, peak RSS {rss:.0f} MB")
PY
