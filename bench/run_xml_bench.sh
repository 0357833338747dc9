#!/usr/bin/env bash
# Builds the benchmarks (release), generates an XML document of the given size
# in megabytes (default 200) with its schema, and times the well-formedness
# check and the schema validation next to xmllint on the same files; then XML
# to JSON next to python3's xmltodict and json, the SAX pretty print next to
# xmllint --format, and JSON to XML of the produced JSON next to
# xmltodict.unparse, with the time and peak memory ratios.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
size="${1:-200}"
build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESLOOM_BUILD_BENCH=ON \
  -DTESLOOM_BUILD_TESTS=OFF -DTESLOOM_BUILD_GUI=OFF >/dev/null
cmake --build "$build" -j "${TESLOOM_JOBS:-3}" --target xml_validate_bench xml_convert_bench >/dev/null
bench="$build/bench/xml_validate_bench"
xml="${TMPDIR:-/tmp}/tesloom-bench-$size.xml"
xsd="${TMPDIR:-/tmp}/tesloom-bench-$size.xsd"
[ -f "$xml" ] && [ -f "$xsd" ] || "$bench" generate "$xml" "$xsd" "$size"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
# Runs a command and prints its wall time and peak memory.
# With a third argument "@file" the command's standard output goes to that file.
timed() {
  python3 - "$@" <<'PY'
import resource, subprocess, sys, time
label, command = sys.argv[1], sys.argv[2:]
out = subprocess.DEVNULL
if command and command[0].startswith("@"):
    out = open(command[0][1:], "wb")
    command = command[1:]
start = time.perf_counter()
done = subprocess.run(command, stdout=out, stderr=subprocess.PIPE)
seconds = time.perf_counter() - start
rss = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
tail = done.stderr.decode(errors="replace").strip().splitlines()[-1:] or [""]
print(f"{label}: {seconds:.2f} s, exit {done.returncode}, peak RSS {rss:.0f} MB {tail[0]}")
PY
}
# Our run and the reference run of one conversion, and their ratios.
compare() {
  local label="$1" ours="$2" reference="$3"
  python3 - "$label" "$ours" "$reference" <<'PY'
import re, sys
label, ours, ref = sys.argv[1:]
def parse(line):
    seconds = float(re.search(r"([0-9.]+) s", line).group(1))
    rss = float(re.search(r"peak RSS ([0-9.]+) MB", line).group(1))
    return seconds, rss
(s1, m1), (s2, m2) = parse(ours), parse(ref)
print(f"{label}: time ours/reference {s1 / s2:.2f}, peak RSS ours/reference {m1 / max(m2, 1):.2f}")
PY
}
"$bench" wf "$xml"
timed "xmllint --noout" xmllint --noout "$xml"
"$bench" xsd "$xml" "$xsd"
timed "xmllint --noout --schema" xmllint --noout --schema "$xsd" "$xml"

convert="$build/bench/xml_convert_bench"
json="${TMPDIR:-/tmp}/tesloom-bench-$size.json"
tmp="${TMPDIR:-/tmp}/tesloom-bench-$size.out"
trap 'rm -f "$json" "$tmp"' EXIT
ours=$(timed "xml_convert_bench xml2json" "$convert" xml2json "$xml" "$json"); echo "$ours"
ref=$(timed "python3 xmltodict.parse + json.dump" python3 -c '
import json, sys, xmltodict
with open(sys.argv[1], "rb") as f, open(sys.argv[2], "w") as out:
    json.dump(xmltodict.parse(f), out, indent=2)' "$xml" "$tmp"); echo "$ref"
compare "XML to JSON" "$ours" "$ref"
ours=$(timed "xml_convert_bench pretty" "$convert" pretty "$xml" "$tmp"); echo "$ours"
ref=$(timed "xmllint --format" "@$tmp" xmllint --format "$xml"); echo "$ref"
compare "pretty print" "$ours" "$ref"
ours=$(timed "xml_convert_bench json2xml" "$convert" json2xml "$json" "$tmp"); echo "$ours"
ref=$(timed "python3 json.load + xmltodict.unparse" python3 -c '
import json, sys, xmltodict
with open(sys.argv[1]) as f, open(sys.argv[2], "w") as out:
    xmltodict.unparse(json.load(f), output=out, pretty=True)' "$json" "$tmp"); echo "$ref"
compare "JSON to XML" "$ours" "$ref"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
