#!/usr/bin/env bash
# Builds the benchmarks (release), generates 2,000 small XML files with a
# schema (COUNTS="2000 4000" for more batches, to see how the time grows), and
# prints one table: a well-formed unit and an XML Schema unit (cached schemas
# on, as the quick batch dialog has it) over them with an XML log written out
# while it grows, and Quorri -v -s over the same files, next to one xmllint
# --noout [--schema] call over them; with the peak memory of each.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESLOOM_BUILD_BENCH=ON \
  -DTESLOOM_BUILD_TESTS=OFF -DTESLOOM_BUILD_GUI=OFF >/dev/null
cmake --build "$build" -j "${TESLOOM_JOBS:-3}" --target batch_run_bench Quorri >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/tesloom-batch-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
for count in ${COUNTS:-2000}; do
  folder="$work/files-$count"
  "$build/bench/batch_run_bench" generate "$folder" "$count"
  echo "$count files:"
  python3 - "$root/bench" "$build" "$folder" "$work/log-$count.xml" <<'PY'
import glob, sys
sys.path.insert(0, sys.argv[1])
from peer_table import table
build, folder, log = sys.argv[2:]
files = sorted(glob.glob(folder + "/f*.xml"))
schema = folder + "/schema.xsd"
bench = build + "/bench/batch_run_bench"
table([
    ("well-formed unit", [bench, "run", folder, log, "wf"],
     "xmllint --noout", ["xmllint", "--noout"] + files),
    ("XML Schema unit", [bench, "run", folder, log, "xsd"],
     "xmllint --noout --schema", ["xmllint", "--noout", "--schema", schema] + files),
    ("Quorri -v -s", [build + "/console/Quorri", "-v", "-s", schema] + files,
     "xmllint --noout --schema", ["xmllint", "--noout", "--schema", schema] + files),
])
PY
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
