#!/usr/bin/env bash
# Builds Quorri (release), generates a JSON file of records of the given size
# in megabytes (default 1000) and converts it to CSV with `Quorri -j2csv`, next
# to python3's json and csv modules doing the same conversion in the same run.
# Prints the time and peak RSS of each and the ratios (python3 / Quorri).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
size="${1:-1000}"
build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESLOOM_BUILD_BENCH=ON \
  -DTESLOOM_BUILD_TESTS=OFF -DTESLOOM_BUILD_GUI=OFF >/dev/null
cmake --build "$build" -j "${TESLOOM_JOBS:-3}" --target Quorri >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/tesloom-j2csv-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$work" "$size" "$build/console/Quorri" <<'PY'
import json, os, subprocess, sys, time
work, size, quorri = sys.argv[1], int(sys.argv[2]), sys.argv[3]
source = f"{work}/in.json"
# Records of a few fields, written as they are made: the generator stays small.
with open(source, "w", encoding="utf-8") as out:
    out.write("[\n")
    target = size * 1000 * 1000
    written, i = 2, 0
    while written < target:
        record = json.dumps({"id": i, "name": f"name {i}", "city": "Springfield",
                             "amount": i * 0.25, "note": "text with \"quotes\"; and more"})
        line = (",\n" if i else "") + record
        out.write(line)
        written += len(line)
        i += 1
    out.write("\n]\n")
names = ["id", "name", "city", "amount", "note"]
with open(f"{work}/config.json", "w") as out:
    json.dump({"column-separator": "comma", "encoding": "UTF-8",
               "column-definitions": ["/" + n for n in names]}, out)
megabytes = os.path.getsize(source) / 1e6

# Each program runs below a wrapper of its own, whose children's peak RSS is
# that program's alone.
WRAPPER = ("import resource, subprocess, sys\n"
           "subprocess.run(sys.argv[1:], check=True, stdout=subprocess.DEVNULL)\n"
           "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)\n")

def measure(command):
    start = time.perf_counter()
    run = subprocess.run([sys.executable, "-c", WRAPPER] + command, check=True,
                         capture_output=True, text=True)
    return time.perf_counter() - start, int(run.stdout.split()[-1]) / 1024

ours = measure([quorri, "-j2csv", "-config", f"{work}/config.json", "-o", f"{work}/out.csv", source])
script = f"""
import csv, json
with open({source!r}, encoding="utf-8") as f:
    rows = json.load(f)
with open({work!r} + "/py.csv", "w", newline="", encoding="utf-8") as out:
    writer = csv.writer(out)
    writer.writerow({["/" + n for n in names]!r})
    for row in rows:
        writer.writerow([row.get(n, "") for n in {names!r}])
"""
theirs = measure([sys.executable, "-c", script])
for label, (seconds, rss) in (("Quorri -j2csv", ours), ("python3 json+csv", theirs)):
    print(f"{label}: {megabytes:.0f} MB in {seconds:.2f} s = {megabytes / seconds:.1f} MB/s, "
          f"peak RSS {rss:.0f} MB")
print(f"ratio python3/Quorri: time {theirs[0] / ours[0]:.2f}, peak RSS {theirs[1] / ours[1]:.2f}")
PY
