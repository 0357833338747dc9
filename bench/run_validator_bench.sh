#!/usr/bin/env bash
# The validator benchmarks in one table: Quorri next to ajv-cli (with
# ajv-formats), the sourcemeta `jsonschema` CLI and python3, on files
# generated into $TMPDIR (or /tmp) and removed at the end. Peak RSS is the maximum resident set of each process;
# times are whole runs, best of three for the -v rows.
#
#   bench/run_validator_bench.sh [RECORDS_MB [TREE_MB [STREAM_MB [UNIQUE_ITEMS [FILES]]]]]
#   (defaults 50, 100, 1024, 1000000, 3000)
#
# Rows:
#   -v records   draft-07 records, every third with a null "nickname" under
#                "maxLength": one warning each (validator_bench generate-records)
#   -v deep      draft-07, objects nested nine deep through "$ref", "oneOf" and
#                "patternProperties", all valid (generate-deep)
#   tree         ParseJSONTextToTree of the in-memory text (json_parse_bench)
#                next to python3 json.load of the file
#   -jsv         the records file of STREAM_MB through the streaming validator,
#                then with "unevaluatedProperties" in each record's schema
#                (each record copied for the tree walk)
#   uniqueItems  one array of distinct numbers, strings and objects
#   many files   FILES instance files of about 200 bytes against one 1.4 MB
#                draft-07 schema ("$ref", a "oneOf" of 400 kinds,
#                "patternProperties", formats), all in one call of each tool
#                (bench/validator_corpus.py many)
#   expressions  a 2020-12 filter-expression schema (every level a "oneOf" of
#                eight kinds that refer back) against instances nested 5 to
#                20 deep, a valid and an invalid one each (validator_corpus.py
#                expr)
#
# ajv-cli and the sourcemeta CLI are bench-only dependencies: `npm install`
# in bench/ (package.json there) puts them into bench/node_modules; this
# script runs that when they are missing. The build and the tests never use
# them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
records_mb="${1:-50}"
tree_mb="${2:-100}"
stream_mb="${3:-1024}"
unique_items="${4:-1000000}"
files="${5:-3000}"
# TESLOOM_BENCH_BUILD names another release build folder to use.
build="${TESLOOM_BENCH_BUILD:-$root/build/bench}"
tmp=$(mktemp -d "${TMPDIR:-/tmp}/tesloom-validator-bench-XXXXXX")
trap 'rm -rf "$tmp"' EXIT

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESLOOM_BUILD_BENCH=ON \
  -DTESLOOM_BUILD_TESTS=OFF -DTESLOOM_BUILD_GUI=OFF >/dev/null
cmake --build "$build" -j "${TESLOOM_JOBS:-3}" --target validator_bench json_parse_bench Quorri \
  >/dev/null
bench="$build/bench/validator_bench"
parse_bench="$build/bench/json_parse_bench"
quorri="$build/console/Quorri"

ajv="$root/bench/node_modules/.bin/ajv"
sm="$root/bench/node_modules/.bin/jsonschema"
if { [ ! -x "$ajv" ] || [ ! -x "$sm" ]; } && command -v npm >/dev/null; then
  (cd "$root/bench" && npm install --silent --no-audit --no-fund >/dev/null 2>&1) || true
fi
[ -x "$ajv" ] || echo "ajv-cli is not installed (npm install in bench/): its columns are left out"
[ -x "$sm" ] || echo "the sourcemeta CLI is not installed (npm install in bench/): its columns are left out"

rows=()
# row RUN OURS PEER RATIO [PEER2 RATIO2]
row() { rows+=("$(printf '| %s | %s | %s | %s | %s | %s |' "$1" "$2" "$3" "$4" "${5:--}" "${6:--}")"); }

# Runs a command under GNU time: sets seconds and rss (MB); the command's
# output goes to $tmp/out.txt.
timed() {
  /usr/bin/time -f "%e %M" -o "$tmp/time.txt" "$@" >"$tmp/out.txt" 2>&1 || true
  # A command that exits non-zero (an invalid file) makes time write a line
  # about it first: the figures are on the last line.
  read -r seconds rss_kb < <(tail -n 1 "$tmp/time.txt")
  rss=$((rss_kb / 1024))
}
# The best of three runs: sets best and best_rss.
best_of_three() {
  best=""
  for _ in 1 2 3; do
    timed "$@"
    if [ -z "$best" ] || awk -v a="$seconds" -v b="$best" 'BEGIN { exit !(a < b) }'; then
      best=$seconds
      best_rss=$rss
    fi
  done
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a > 0) printf "%.2fx", b / a; else print "-" }'; }
mbps() { awk -v b="$1" -v s="$2" 'BEGIN { if (s > 0) printf "%.0f", b / 1e6 / s; else print "-" }'; }

for kind in records deep; do
  "$bench" "generate-$kind" "$tmp/$kind.schema.json" "$tmp/$kind.json" "$records_mb"
  best_of_three "$quorri" -v -s "$tmp/$kind.schema.json" "$tmp/$kind.json"
  ours=$best
  ours_text="$best s, $best_rss MB ($(grep -cE '; (valid|invalid)' "$tmp/out.txt") verdict)"
  peer_text="-"
  peer=0
  if [ -x "$ajv" ]; then
    best_of_three "$ajv" validate -c ajv-formats -s "$tmp/$kind.schema.json" -d "$tmp/$kind.json"
    peer=$best
    peer_text="ajv-cli $best s, $best_rss MB ($(grep -oE '(valid|invalid)$' "$tmp/out.txt" | head -1))"
  fi
  sm_text="-"
  sm_time=0
  if [ -x "$sm" ]; then
    best_of_three "$sm" validate --continue "$tmp/$kind.schema.json" "$tmp/$kind.json"
    sm_time=$best
    sm_text="$best s, $best_rss MB"
    best_of_three "$sm" validate --fast --continue "$tmp/$kind.schema.json" "$tmp/$kind.json"
    sm_text="$sm_text (--fast $best s)"
  fi
  row "Quorri -v, $records_mb MB $kind" "$ours_text" "$peer_text" "$(ratio "$ours" "$peer")" \
    "$sm_text" "$(ratio "$ours" "$sm_time")"
  [ "$kind" = records ] || rm -f "$tmp/$kind.json"
done
rm -f "$tmp/records.json"

"$parse_bench" generate "$tmp/tree.json" "$tree_mb" >/dev/null
bytes=$(stat -c %s "$tmp/tree.json")
line=$("$parse_bench" tree "$tmp/tree.json" | tail -1)
tree_speed=$(sed -E 's/.* = ([0-9.]+) MB\/s.*/\1/' <<<"$line")
tree_rss=$(sed -E 's/.*peak RSS ([0-9]+) MB.*/\1/' <<<"$line")
line=$("$parse_bench" null "$tmp/tree.json" | tail -1)
null_speed=$(sed -E 's/.* = ([0-9.]+) MB\/s.*/\1/' <<<"$line")
timed python3 -c 'import json, sys; json.load(open(sys.argv[1], encoding="utf-8"))' "$tmp/tree.json"
py_speed=$(mbps "$bytes" "$seconds")
row "tree, $tree_mb MB" "$tree_speed MB/s, $tree_rss MB" "python3 json.load $py_speed MB/s, $rss MB" \
  "$(awk -v a="$tree_speed" -v b="$py_speed" 'BEGIN { printf "%.2fx", a / b }')"
row "null-sink parse, $tree_mb MB" "$null_speed MB/s" "python3 json.load $py_speed MB/s" \
  "$(awk -v a="$null_speed" -v b="$py_speed" 'BEGIN { printf "%.2fx", a / b }')"
rm -f "$tmp/tree.json"

"$bench" generate-records "$tmp/stream.schema.json" "$tmp/stream.json" "$stream_mb"
bytes=$(stat -c %s "$tmp/stream.json")
timed "$quorri" -jsv -s "$tmp/stream.schema.json" -oj "$tmp/stream-log.xml" "$tmp/stream.json"
findings=$(grep -c "not applied" "$tmp/stream-log.xml" || true)
row "Quorri -jsv, $stream_mb MB records" \
  "$seconds s = $(mbps "$bytes" "$seconds") MB/s, $rss MB, $findings findings" "-" "-"
# The same records under 2020-12 with "unevaluatedProperties": false in the
# record's schema: every record is copied for the tree walk.
sed -e 's|http://json-schema.org/draft-07/schema#|https://json-schema.org/draft/2020-12/schema|' \
  -e 's|definitions|$defs|g' \
  -e '0,/"type": "object",/s//"type": "object", "unevaluatedProperties": false,/' \
  "$tmp/stream.schema.json" >"$tmp/unevaluated.schema.json"
grep -q '"unevaluatedProperties": false' "$tmp/unevaluated.schema.json"
timed "$quorri" -jsv -s "$tmp/unevaluated.schema.json" -oj "$tmp/stream-log.xml" "$tmp/stream.json"
findings=$(grep -c "not applied" "$tmp/stream-log.xml" || true)
row "Quorri -jsv, $stream_mb MB records, unevaluatedProperties" \
  "$seconds s = $(mbps "$bytes" "$seconds") MB/s, $rss MB, $findings findings" "-" "-"
rm -f "$tmp/stream.json" "$tmp/stream-log.xml"

"$bench" generate-unique "$tmp/unique.schema.json" "$tmp/unique.json" "$unique_items"
timed "$quorri" -v -s "$tmp/unique.schema.json" "$tmp/unique.json"
row "uniqueItems, $unique_items items" "$seconds s, $rss MB ($(grep -cE '; valid' "$tmp/out.txt") valid)" \
  "-" "-"

# Many small files against one large schema, each tool called once.
python3 "$root/bench/validator_corpus.py" many "$tmp/many" "$files"
best_of_three "$quorri" -v -s "$tmp/many/schema.json" "$tmp/many/instances/"*.json
ours=$best
ours_text="$best s, $best_rss MB ($(grep -cE '; valid$' "$tmp/out.txt") valid, $(grep -cE '; invalid$' "$tmp/out.txt") invalid)"
peer_text="-"
peer=0
if [ -x "$ajv" ]; then
  best_of_three "$ajv" validate -c ajv-formats -s "$tmp/many/schema.json" -d "$tmp/many/instances/*.json"
  peer=$best
  peer_text="ajv-cli $best s, $best_rss MB ($(grep -cE ' valid$' "$tmp/out.txt") valid)"
fi
sm_text="-"
sm_time=0
if [ -x "$sm" ]; then
  best_of_three "$sm" validate --continue "$tmp/many/schema.json" "$tmp/many/instances"
  sm_time=$best
  sm_text="$best s, $best_rss MB ($(grep -oE '[0-9]+ passed' "$tmp/out.txt" | head -1))"
fi
row "Quorri -v, $files files of 200 bytes, 1.4 MB schema" "$ours_text" "$peer_text" \
  "$(ratio "$ours" "$peer")" "$sm_text" "$(ratio "$ours" "$sm_time")"
rm -rf "$tmp/many"

# Recursive filter expressions, a valid and an invalid instance per depth.
python3 "$root/bench/validator_corpus.py" expr "$tmp/expr" 5,10,15,20
for depth in 5 10 15 20; do
  set -- "$tmp/expr/expr-$depth.json" "$tmp/expr/expr-$depth-invalid.json"
  best_of_three "$quorri" -v -s "$tmp/expr/expr.schema.json" "$@"
  ours=$best
  ours_text="$best s ($(grep -oE '; (valid|invalid)$' "$tmp/out.txt" | tr -d ';' | tr '\n' ',' | sed 's/,$//'))"
  peer_text="-"
  peer=0
  if [ -x "$ajv" ]; then
    best_of_three "$ajv" validate -s "$tmp/expr/expr.schema.json" --spec=draft2020 -d "$tmp/expr/expr-$depth*.json"
    peer=$best
    peer_text="ajv-cli $best s"
  fi
  sm_text="-"
  sm_time=0
  if [ -x "$sm" ]; then
    best_of_three "$sm" validate --continue "$tmp/expr/expr.schema.json" "$@"
    sm_time=$best
    sm_text="$best s"
  fi
  row "Quorri -v, expressions $depth deep" "$ours_text" "$peer_text" "$(ratio "$ours" "$peer")" \
    "$sm_text" "$(ratio "$ours" "$sm_time")"
done
rm -rf "$tmp/expr"

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
echo
echo "| run | ours | peer | ours vs peer | sourcemeta jsonschema | ours vs it |"
echo "|---|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
