#!/usr/bin/env bash
# Builds the CSV benchmark (release), generates a CSV file of the given size in
# megabytes (default 200) and converts it to JSON and back, next to Python's
# csv and json modules doing the same conversions in the same run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
size="${1:-200}"
build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESLOOM_BUILD_BENCH=ON \
  -DTESLOOM_BUILD_TESTS=OFF -DTESLOOM_BUILD_GUI=OFF >/dev/null
cmake --build "$build" --target csv_convert_bench >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/tesloom-csv-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
bench="$build/bench/csv_convert_bench"
"$bench" generate "$work/in.csv" "$size"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
"$bench" csv2json "$work/in.csv" "$work/out.json"
"$bench" json2csv "$work/out.json" "$work/back.csv"
python3 - "$work" <<'PY'
import csv, json, resource, sys, time, os
work = sys.argv[1]
def report(what, path, seconds):
    size = os.path.getsize(path) / 1e6
    rss = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
    print(f"python3 {what}: {size:.1f} MB in {seconds:.2f} s = {size / seconds:.1f} MB/s, peak RSS {rss:.0f} MB")
start = time.perf_counter()
with open(f"{work}/in.csv", newline="", encoding="utf-8") as f, open(f"{work}/py.json", "w", encoding="utf-8") as out:
    out.write("[\n")
    first = True
    for row in csv.DictReader(f):
        out.write(("" if first else ",\n") + "\t" + json.dumps(row, ensure_ascii=False))
        first = False
    out.write("\n]\n")
report("csv -> json (streaming)", f"{work}/in.csv", time.perf_counter() - start)
start = time.perf_counter()
with open(f"{work}/out.json", encoding="utf-8") as f:
    rows = json.load(f)
with open(f"{work}/py.csv", "w", newline="", encoding="utf-8") as out:
    writer = csv.writer(out)
    names = ["id", "name", "city", "amount", "note"]
    writer.writerow(["/" + n for n in names])
    for row in rows:
        writer.writerow([row.get(n, "") for n in names])
report("json -> csv (json.load)", f"{work}/out.json", time.perf_counter() - start)
PY
