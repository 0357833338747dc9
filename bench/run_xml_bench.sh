#!/usr/bin/env bash
# Builds the benchmarks and Quorri (release), generates an XML document of
# the given size in megabytes (default 100) with its schema, and prints one
# table with the time and peak memory of each run next to its peer:
# Quorri -wf and Quorri -v -s next to xmllint --noout --stream [--schema];
# XML to JSON next to python3's xmltodict and json; the SAX pretty print next
# to xmllint --format; JSON to XML of the produced JSON next to
# xmltodict.unparse. python3-xmltodict comes from scripts/install-deps.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
size="${1:-100}"
build="$root/build/bench"
python3 -c "import xmltodict" 2>/dev/null || "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESLOOM_BUILD_BENCH=ON \
  -DTESLOOM_BUILD_TESTS=OFF -DTESLOOM_BUILD_GUI=OFF >/dev/null
cmake --build "$build" -j "${TESLOOM_JOBS:-3}" --target xml_validate_bench xml_convert_bench Quorri \
  >/dev/null
xml="${TMPDIR:-/tmp}/tesloom-bench-$size.xml"
xsd="${TMPDIR:-/tmp}/tesloom-bench-$size.xsd"
[ -f "$xml" ] && [ -f "$xsd" ] || "$build/bench/xml_validate_bench" generate "$xml" "$xsd" "$size"
json="${TMPDIR:-/tmp}/tesloom-bench-$size.json"
tmp="${TMPDIR:-/tmp}/tesloom-bench-$size.out"
trap 'rm -f "$json" "$tmp"' EXIT
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$root/bench" "$build" "$xml" "$xsd" "$json" "$tmp" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from peer_table import table
build, xml, xsd, json, tmp = sys.argv[2:]
quorri = build + "/console/Quorri"
convert = build + "/bench/xml_convert_bench"
to_json = """
import json, sys, xmltodict
with open(sys.argv[1], "rb") as f, open(sys.argv[2], "w") as out:
    json.dump(xmltodict.parse(f), out, indent=2)"""
to_xml = """
import json, sys, xmltodict
with open(sys.argv[1]) as f, open(sys.argv[2], "w") as out:
    xmltodict.unparse(json.load(f), output=out, pretty=True)"""
table([
    ("well-formed", [quorri, "-wf", xml],
     "xmllint --noout --stream", ["xmllint", "--noout", "--stream", xml]),
    ("XML Schema", [quorri, "-v", "-s", xsd, xml],
     "xmllint --noout --stream --schema", ["xmllint", "--noout", "--stream", "--schema", xsd, xml]),
    ("XML to JSON", [convert, "xml2json", xml, json],
     "python3 xmltodict.parse + json.dump", ["python3", "-c", to_json, xml, tmp]),
    ("pretty print", [convert, "pretty", xml, tmp],
     "xmllint --format", (["xmllint", "--format", xml], tmp)),
    ("JSON to XML", [convert, "json2xml", json, tmp],
     "python3 json.load + xmltodict.unparse", ["python3", "-c", to_xml, json, tmp]),
])
PY
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
