#!/usr/bin/env bash
# Opens generated JSON files in the running program under a virtual X server
# (release build) and prints one table. Each file is opened by a program of
# its own; per row: the time, the longest time the window went without
# answering input meanwhile, and the peak RSS of the program.
#   - a file of LARGE_MB (1000 by default) and one of a tenth of it in the
#     large-file view ("LargeFileViewSize" 10 MB): the open command to the
#     first painted lines; for the large one also the Find pane's search for
#     a text on the file's second last line (next to `grep -n -m1 -F` for the
#     same text, its time and peak RSS), "Start editing" until edit mode is
#     on (the backup written) and "Cancel editing" until it is off;
#   - a 0.8 MB JSON of 15,000 lines in the text view: the open command to
#     the first painted lines;
#   - a 10 MB JSON (bench/window_speed_bench.cpp): from the text view to the
#     grid view until the grid's first paint (and the growth of the resident
#     memory, and the longest time unanswered in the 1.5 s after it); a burst
#     of 50 keys typed at its middle line, between two records, inside a
#     member name and inside a string value, from the last key sent until it
#     was painted;
#   - the file of a tenth handed to the running program as a second start
#     hands it over, until its first lines are painted (the large-file
#     notice answered at once);
#   - a 5 MB JSON document with an associated schema, checked: one key typed
#     into a value until the background validation marks it, with the
#     memory of the document's tree, of the document checked and after it
#     closed (bench/window_checks_bench.cpp);
#   - the large file selected in the File Explorer: "Run JSON Schema
#     streaming validator..." until the report shows.
#   bench/run_large_file_bench.sh [LARGE_MB]
# The files go to $TMPDIR (or /tmp) and are removed at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
large="${1:-1000}"
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESLOOM_BUILD_BENCH=ON \
  -DTESLOOM_BUILD_TESTS=OFF -DTESLOOM_BUILD_GUI=ON >/dev/null
cmake --build "$build" --target large_file_view_bench window_speed_bench window_checks_bench \
  -j "${TESLOOM_JOBS:-2}" >/dev/null
bench="$build/bench/large_file_view_bench"
window_bench="$build/bench/window_speed_bench"
checks="$build/bench/window_checks_bench"
work=$(mktemp -d "${TMPDIR:-/tmp}/tesloom-large-file-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
needle='"name": "the last record"'

# Records of about 90 bytes, one a line, as a JSON array; the second last
# line holds the needle.
generate() {
  python3 - "$1" "$2" "$needle" <<'PY'
import sys
path, megabytes, needle = sys.argv[1], float(sys.argv[2]), sys.argv[3]
target = int(megabytes * 1e6)
with open(path, "w") as out:
    out.write("[\n")
    written, i, lines = 2, 0, []
    while written < target:
        line = '  {"id": %d, "name": "record %d", "tags": ["alpha", "beta"], "value": %d.5},\n' % (i, i, i * 7)
        lines.append(line)
        written += len(line)
        i += 1
        if len(lines) == 10000:
            out.write("".join(lines))
            lines = []
    out.write("".join(lines))
    out.write('  {"id": -1, %s}\n]\n' % needle)
PY
}

# Pretty-printed records: about 0.8 MB in 15,000 lines.
generate_text() {
  python3 - "$1" <<'PY'
import json, sys
words = "lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor".split()
records = [{"id": i, "name": "record %d" % i, "tags": ["alpha", "beta"], "value": i * 7.5,
            "description": " ".join(words[(i + k) % len(words)] for k in range(85)),
            "nested": {"ok": True, "note": "some text here"}} for i in range(1072)]
with open(sys.argv[1], "w") as out:
    out.write(json.dumps(records, indent=2))
PY
}

# Pretty-printed records of about 5 MB and their schema; the key goes after
# "record 9000" in a "name", which then breaks the name's pattern.
generate_checked() {
  python3 - "$1" "$2" <<'PY'
import json, sys
words = "lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor".split()
records, size, i = [], 2, 0
while size < 4.1e6:
    r = {"id": i, "name": "record %d" % i, "kind": ["alpha", "beta", "gamma"][i % 3],
         "tags": ["alpha", "beta"], "value": i * 7.5, "active": i % 2 == 0,
         "description": " ".join(words[(i + k) % len(words)] for k in range(8)),
         "nested": {"ok": True, "note": "some text here", "count": i % 100}}
    records.append(r)
    size += len(json.dumps(r, indent=2)) + 4
    i += 1
with open(sys.argv[1], "w") as out:
    out.write(json.dumps({"title": "records", "records": records}, indent=2))
string = {"type": "string"}
record = {"type": "object", "required": ["id", "name", "kind", "value"],
          "additionalProperties": False,
          "properties": {"id": {"type": "integer", "minimum": 0},
                         "name": {"type": "string", "pattern": "^record [0-9]+$"},
                         "kind": {"enum": ["alpha", "beta", "gamma"]},
                         "tags": {"type": "array", "items": {"type": "string", "maxLength": 16},
                                  "uniqueItems": True},
                         "value": {"type": "number"}, "active": {"type": "boolean"},
                         "description": {"type": "string", "maxLength": 200},
                         "nested": {"type": "object",
                                    "properties": {"ok": {"type": "boolean"}, "note": string,
                                                   "count": {"type": "integer", "maximum": 1000}}}}}
schema = {"$schema": "http://json-schema.org/draft-07/schema#", "type": "object",
          "required": ["title", "records"],
          "properties": {"title": string,
                         "records": {"type": "array", "items": {"$ref": "#/definitions/record"}}},
          "definitions": {"record": record}}
with open(sys.argv[2], "w") as out:
    json.dump(schema, out, indent=2)
PY
}

# The streaming validation's schema for the large file: every record's id an
# integer, its value a number.
streaming_schema() {
  cat >"$1" <<'JSON'
{"type": "array", "items": {"type": "object", "required": ["id"],
  "properties": {"id": {"type": "integer"}, "name": {"type": "string"},
                 "tags": {"type": "array", "items": {"type": "string"}},
                 "value": {"type": "number"}}}}
JSON
}

# One run of the window checks' bench; its "step" and "memory" lines.
run_checks() {
  TESLOOM_BENCH_FILE="$2" TESLOOM_BENCH_SCHEMA="$3" TESLOOM_BENCH_NEEDLE="${4:-}" \
    "$root/scripts/xvfb-test.sh" "$checks" --gtest_filter="WindowChecksBench.$1" 2>/dev/null |
    grep -E '^(step|memory) ' || true
}

# One run of the bench program; its "result" and "step" lines.
run() {
  TESLOOM_BENCH_FILE="$1" TESLOOM_BENCH_LIMIT_MB="$2" TESLOOM_BENCH_FIND="${3:-}" \
    TESLOOM_BENCH_EDIT="${4:-}" "$root/scripts/xvfb-test.sh" "$bench" 2>/dev/null |
    grep -E '^(result|step) ' || true
}

# One row of the window bench: "step name seconds stall peak-RSS growth ...".
window_row() {
  TESLOOM_BENCH_FILE="$1" TESLOOM_BENCH_ROW="$2" TESLOOM_BENCH_LINE="${3:-}" \
    TESLOOM_BENCH_COLUMN="${4:-}" "$root/scripts/xvfb-test.sh" "$window_bench" 2>/dev/null |
    grep -E '^step ' || true
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"
table=()
row() { table+=("| $1 | $2 | $3 | $4 | $5 |"); }

tenth=$((large / 10))
generate "$work/tenth.json" "$tenth"
read -r _ _ mb paint stall _ rss <<<"$(run "$work/tenth.json" 10 | grep '^result')"
row "large-file view, $mb MB: open to first painted lines" "$paint s" "$stall s" "$rss MB" "< 0.5 s"
read -r _ _ seconds stall rss _ <<<"$(window_row "$work/tenth.json" handover)"
row "$mb MB handed to the running program: first lines after the notice" "$seconds s" \
  "$stall s" "$rss MB" "< 0.5 s"
rm -f "$work/tenth.json"

generate "$work/large.json" "$large"
out=$(run "$work/large.json" 10 "$needle" 1)
read -r _ _ mb paint stall index rss <<<"$(grep '^result' <<<"$out")"
row "large-file view, $mb MB: open to first painted lines (index whole after $index s)" \
  "$paint s" "$stall s" "$rss MB" "< 0.5 s"
while read -r _ name seconds wait rest; do
  case "$name" in
    search) row "the same: Find for a text on the second last line" "$seconds s $rest" "$wait s" \
      "$rss MB" "within 2x grep" ;;
    start-editing) row "the same: \"Start editing\" until edit mode (backup written)" \
      "$seconds s $rest" "$wait s" "$rss MB" "no freeze" ;;
    cancel-editing) row "the same: \"Cancel editing\" until browsing again" "$seconds s $rest" \
      "$wait s" "$rss MB" "no freeze" ;;
    backups-left) row "the same: backups left after Cancel" "$seconds" "-" "-" "0" ;;
  esac
done < <(grep '^step' <<<"$out")
read -r gsec grss < <({ /usr/bin/time -f "%e %M" grep -n -m1 -F "$needle" "$work/large.json" \
  >/dev/null; } 2>&1)
row "\`grep -n -m1 -F\` for the same text" "$gsec s" "-" "$((grss / 1024)) MB" "-"
streaming_schema "$work/streaming-schema.json"
read -r _ _ seconds wait rss rest <<<"$(run_checks ExplorerStreamingValidation "$work/large.json" \
  "$work/streaming-schema.json" | grep '^step')"
row "the same in the File Explorer: streaming validation until the report ($rest)" \
  "$seconds s" "$wait s" "$rss MB" "the window answers"
rm -f "$work/large.json"

generate_checked "$work/checked.json" "$work/checked-schema.json"
out=$(run_checks BackgroundValidation "$work/checked.json" "$work/checked-schema.json" \
  '"name": "record 9000')
read -r _ _ seconds wait rss rest <<<"$(grep '^step' <<<"$out")"
read -r _ tree started opened checked peak closed <<<"$(grep '^memory' <<<"$out")"
mb=$(du -m "$work/checked.json" | cut -f1)
row "$mb MB JSON with its schema: one key typed to the background validation's mark $rest" \
  "$seconds s" "$wait s" "$rss MB" "< 0.5 s"
row "the same: resident MB started / opened / checked / after the close; its tree alone" \
  "$started / $opened / $checked / $closed; $tree" "-" "$peak MB" \
  "checked - opened < 3x the tree; returned on close"
rm -f "$work/checked.json" "$work/checked-schema.json"

generate_text "$work/text.json"
lines=$(wc -l <"$work/text.json")
read -r _ _ mb paint stall _ rss <<<"$(run "$work/text.json" 999 | grep '^result')"
row "text view, 0.8 MB and $lines lines: open to first painted lines" "$paint s" "$stall s" \
  "$rss MB" "< 0.3 s"
rm -f "$work/text.json"

generate "$work/ten.json" 10
middle=$(($(wc -l <"$work/ten.json") / 2))
read -r _ _ seconds stall rss growth after <<<"$(window_row "$work/ten.json" grid)"
row "10 MB JSON: switch to the grid view until its first paint (RSS +$growth MB)" "$seconds s" \
  "$stall s (then $after s)" "$rss MB" "< 0.5 s"
read -r _ _ seconds stall rss _ <<<"$(window_row "$work/ten.json" keys "$middle" 0)"
row "10 MB JSON: 50 keys between two records of the middle line, last key drawn" "$seconds s" \
  "-" "$rss MB" "< 100 ms"
read -r _ _ seconds stall rss _ <<<"$(window_row "$work/ten.json" keys "$middle" 5)"
row "10 MB JSON: 50 keys inside a member name of the middle line, last key drawn" "$seconds s" \
  "-" "$rss MB" "< 100 ms"
read -r _ _ seconds stall rss _ <<<"$(window_row "$work/ten.json" keys "$middle" 27)"
row "10 MB JSON: 50 keys inside a string value of the middle line, last key drawn" "$seconds s" \
  "-" "$rss MB" "< 100 ms"
rm -f "$work/ten.json"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

echo "| what | time | longest unanswered | peak RSS | goal |"
echo "|---|---|---|---|---|"
printf '%s\n' "${table[@]}"
