#!/usr/bin/env bash
# Builds the benchmark (release), generates an XML document of the given size
# in megabytes (default 200) with its schema, and times the well-formedness
# check and the schema validation next to xmllint on the same files.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
size="${1:-200}"
build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESLOOM_BUILD_BENCH=ON \
  -DTESLOOM_BUILD_TESTS=OFF -DTESLOOM_BUILD_GUI=OFF >/dev/null
cmake --build "$build" -j "${TESLOOM_JOBS:-3}" --target xml_validate_bench >/dev/null
bench="$build/bench/xml_validate_bench"
xml="${TMPDIR:-/tmp}/tesloom-bench-$size.xml"
xsd="${TMPDIR:-/tmp}/tesloom-bench-$size.xsd"
[ -f "$xml" ] && [ -f "$xsd" ] || "$bench" generate "$xml" "$xsd" "$size"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
# Runs a command and prints its wall time and peak memory.
timed() {
  python3 - "$@" <<'PY'
import resource, subprocess, sys, time
label, command = sys.argv[1], sys.argv[2:]
start = time.perf_counter()
done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
seconds = time.perf_counter() - start
rss = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
tail = done.stderr.decode(errors="replace").strip().splitlines()[-1:] or [""]
print(f"{label}: {seconds:.2f} s, exit {done.returncode}, peak RSS {rss:.0f} MB {tail[0]}")
PY
}
"$bench" wf "$xml"
timed "xmllint --noout" xmllint --noout "$xml"
"$bench" xsd "$xml" "$xsd"
timed "xmllint --noout --schema" xmllint --noout --schema "$xsd" "$xml"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
