#!/usr/bin/env bash
# Builds the benchmarks (release), generates an XML document of the given size
# in megabytes (default 500) and times the pretty-print task, which streams
# its output to the target file in pieces, next to xmllint --format on the
# same file, with the time and peak memory ratios. The task's peak memory
# follows its piece size, not the size of the document.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
size="${1:-500}"
build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESLOOM_BUILD_BENCH=ON \
  -DTESLOOM_BUILD_TESTS=OFF -DTESLOOM_BUILD_GUI=OFF >/dev/null
cmake --build "$build" -j "${TESLOOM_JOBS:-3}" --target xml_validate_bench xml_convert_bench >/dev/null
xml="${TMPDIR:-/tmp}/tesloom-bench-$size.xml"
xsd="${TMPDIR:-/tmp}/tesloom-bench-$size.xsd"
out="${TMPDIR:-/tmp}/tesloom-bench-$size.pretty.xml"
trap 'rm -f "$xml" "$xsd" "$out"' EXIT
"$build/bench/xml_validate_bench" generate "$xml" "$xsd" "$size" >/dev/null
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$build/bench/xml_convert_bench" "$xml" "$out" <<'PY'
import subprocess, sys
bench, xml, out = sys.argv[1:]
# Each command runs under a Python of its own, so that its peak memory is its
# own and not the largest of the commands before it.
MEASURE = """
import resource, subprocess, sys, time
start = time.perf_counter()
code = subprocess.run(sys.argv[1:], stderr=subprocess.DEVNULL).returncode
seconds = time.perf_counter() - start
rss = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
print(seconds, rss, code, file=sys.stderr)
"""
def timed(label, command, stdout=subprocess.DEVNULL):
    done = subprocess.run([sys.executable, "-c", MEASURE, *command], stdout=stdout,
                          stderr=subprocess.PIPE)
    seconds, rss, code = done.stderr.decode().split()[-3:]
    seconds, rss = float(seconds), float(rss)
    print(f"{label}: {seconds:.2f} s, exit {code}, peak RSS {rss:.0f} MB")
    return seconds, rss
s1, m1 = timed("pretty-print task", [bench, "pretty-task", xml, out])
with open(out, "wb") as target:
    s2, m2 = timed("xmllint --format", ["xmllint", "--format", xml], stdout=target)
print(f"pretty-print task: time ours/xmllint {s1 / s2:.2f}, peak RSS ours/xmllint {m1 / max(m2, 1):.2f}")
PY
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
