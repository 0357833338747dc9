#!/usr/bin/env bash
# Every JSON reading benchmark in one run, printed as one table: the fast
# engine and the generated parser on generated files of 100 MB and 1 GB
# (sizes in MB as arguments, default "100 1024"), next to python3 json.load
# and jq on the same files. Files go to $TMPDIR (or /tmp) and are removed at
# the end. Peak RSS is the maximum resident set of each process.
#
#   bench/run_json_bench.sh [SIZE_MB ...]
#
# Rows (each one process):
#   null parse      in-memory text, sink that does nothing (parse time only)
#   tree            ParseJSONTextToTree of the in-memory text (parse time only)
#   file null parse the file read block by block, sink that does nothing
#   -jspp / -jsm    Quorri pretty-print / minify from file to file (whole run)
#   json.load, jq . and jq -c .  (whole run)
#   patch           Quorri -patch: 50,000 adds of new members to one object,
#                   and 50,000 appends to one array
# The generated parser's tree of the 1 GB file is left out: it needs about
# 13 times the file size in memory.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(100 1024)
build="$root/build/bench"
tmp="${TMPDIR:-/tmp}/tesloom-bench-$$"
mkdir -p "$tmp"
trap 'rm -rf "$tmp"' EXIT

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESLOOM_BUILD_BENCH=ON \
  -DTESLOOM_BUILD_TESTS=OFF -DTESLOOM_BUILD_GUI=OFF >/dev/null
cmake --build "$build" -j "${TESLOOM_JOBS:-3}" --target json_parse_bench Quorri >/dev/null
parse_bench="$build/bench/json_parse_bench"
quorri=$(find "$build" -type f -name Quorri -perm -u+x | head -1)

# jq is the peer of the printers; without it their rows stand alone.
jq=$(command -v jq || true)
[ -n "$jq" ] || echo "jq is not installed: its rows are left out" >&2

rows=()
# row FILE_MB RUN ENGINE SECONDS MBPS RSS_MB
row() { rows+=("$(printf '| %s | %s | %s | %s | %s | %s |' "$@")"); }

# Runs a command under GNU time: sets seconds and rss (MB); a run that fails
# gives "-" for both.
timed() {
  local out="$tmp/time.txt"
  seconds=- rss=-
  if /usr/bin/time -f "%e %M" -o "$out" "$@" >/dev/null 2>"$tmp/stderr.txt"; then
    read -r seconds rss_kb <"$out"
    rss=$((rss_kb / 1024))
  else
    echo "failed: $*" >&2
    tail -5 "$tmp/stderr.txt" >&2
  fi
}

mbps() { awk -v b="$1" -v s="$2" 'BEGIN { if (s > 0) printf "%.0f", b / 1e6 / s; else print "-" }'; }

# json_parse_bench prints "... = X MB/s, peak RSS Y MB ...": the parse alone.
parse_row() {
  local mb=$1 mode=$2 engine=$3 file=$4 line
  line=$("$parse_bench" "$mode" "$file" $([ "$engine" = generated ] && echo generated) | tail -1)
  local speed rss_mb secs
  speed=$(sed -E 's/.* = ([0-9.]+) MB\/s.*/\1/' <<<"$line")
  rss_mb=$(sed -E 's/.*peak RSS ([0-9]+) MB.*/\1/' <<<"$line")
  secs=$(sed -E 's/.* in ([0-9.]+) s = .*/\1/' <<<"$line")
  local run="tree"
  [ "$mode" = null ] && run="null parse"
  [ "$mode" = file ] && run="file null parse"
  row "$mb" "$run" "$engine" "$secs" \
    "${speed%.*}" "$rss_mb"
}

for mb in "${sizes[@]}"; do
  file="$tmp/records-$mb.json"
  "$parse_bench" generate "$file" "$mb" >/dev/null
  bytes=$(stat -c %s "$file")
  for engine in fast generated; do
    parse_row "$mb" null "$engine" "$file"
    if [ "$engine" = fast ] || [ "$mb" -le 200 ]; then parse_row "$mb" tree "$engine" "$file"; fi
    parse_row "$mb" file "$engine" "$file"
  done
  timed python3 -c 'import json, sys; json.load(open(sys.argv[1], encoding="utf-8"))' "$file"
  row "$mb" "python3 json.load" "" "$seconds" "$(mbps "$bytes" "$seconds")" "$rss"
  timed "$quorri" -jspp -oj "$tmp/pretty.json" "$file"
  row "$mb" "Quorri -jspp" "fast" "$seconds" "$(mbps "$bytes" "$seconds")" "$rss"
  if [ -n "$jq" ]; then
    timed sh -c 'jq . "$1" > "$2"' sh "$file" "$tmp/jq.json"
    row "$mb" "jq ." "" "$seconds" "$(mbps "$bytes" "$seconds")" "$rss"
  fi
  timed "$quorri" -jsm -oj "$tmp/min.json" "$file"
  row "$mb" "Quorri -jsm" "fast" "$seconds" "$(mbps "$bytes" "$seconds")" "$rss"
  if [ -n "$jq" ]; then
    timed sh -c 'jq -c . "$1" > "$2"' sh "$file" "$tmp/jq.json"
    row "$mb" "jq -c ." "" "$seconds" "$(mbps "$bytes" "$seconds")" "$rss"
  fi
  rm -f "$file" "$tmp"/*.json
done

# JSON Patch on one big object and one big array.
python3 - "$tmp" <<'PY'
import json, sys
d = sys.argv[1]
json.dump({"o": {}, "a": []}, open(f"{d}/patch-data.json", "w"))
json.dump([{"op": "add", "path": f"/o/m{i}", "value": i} for i in range(50000)],
          open(f"{d}/patch-members.json", "w"))
json.dump([{"op": "add", "path": "/a/-", "value": i} for i in range(50000)],
          open(f"{d}/patch-items.json", "w"))
PY
timed "$quorri" -patch "$tmp/patch-members.json" "$tmp/patch-data.json"
row "-" "patch: 50,000 new members" "fast" "$seconds" "-" "$rss"
timed "$quorri" -patch "$tmp/patch-items.json" "$tmp/patch-data.json"
row "-" "patch: 50,000 array appends" "fast" "$seconds" "-" "$rss"

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
echo
echo "| file MB | run | engine | time s | MB/s | peak RSS MB |"
echo "|---|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
