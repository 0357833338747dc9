#!/usr/bin/env bash
# Builds the benchmarks (release), generates 10,000 and then 20,000 small XML
# files with a schema, and runs a well-formed unit and an XML Schema unit over
# them with an XML log (written out every 20 files), next to xmllint --noout
# and xmllint --noout --schema over the same files; prints the ratios and how
# the time grows from the smaller to the larger batch.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESLOOM_BUILD_BENCH=ON \
  -DTESLOOM_BUILD_TESTS=OFF -DTESLOOM_BUILD_GUI=OFF >/dev/null
cmake --build "$build" -j "${TESLOOM_JOBS:-3}" --target batch_run_bench >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/tesloom-batch-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
for count in ${COUNTS:-10000 20000}; do
  folder="$work/files-$count"
  "$build/bench/batch_run_bench" generate "$folder" "$count"
  python3 - "$build/bench/batch_run_bench" "$folder" "$work/log-$count.xml" "$count" <<'PY'
import glob, re, subprocess, sys, time
bench, folder, log, count = sys.argv[1:]
files = sorted(glob.glob(folder + "/f*.xml"))
ours = subprocess.run([bench, "run", folder, log], capture_output=True, text=True).stdout
wf, xsd = map(float, re.search(r"well-formed unit: ([0-9.]+) s, XSD unit: ([0-9.]+) s", ours).groups())
def timed(command):
    start = time.perf_counter()
    for i in range(0, len(files), 2000):
        subprocess.run(command + files[i:i + 2000], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
    return time.perf_counter() - start
lint_wf = timed(["xmllint", "--noout"])
lint_xsd = timed(["xmllint", "--noout", "--schema", folder + "/schema.xsd"])
print(f"{count} files: {ours.strip()}")
print(f"{count} files: xmllint --noout {lint_wf:.2f} s, --schema {lint_xsd:.2f} s; "
      f"ratios well-formed {wf / lint_wf:.2f}, XSD {xsd / lint_xsd:.2f}")
PY
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
