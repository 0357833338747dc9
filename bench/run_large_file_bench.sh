#!/usr/bin/env bash
# Opens generated JSON files in the running program under a virtual X server
# (release build) and prints one table: per file, the time from the open
# command to the first painted lines, the longest time the window went without
# answering input meanwhile, for the large-file view the time until its line
# index is whole, and the peak RSS of the program. Each file is opened by a
# program of its own.
#   bench/run_large_file_bench.sh [LARGE_MB [TEXT_MB]]
# Files: LARGE_MB (1000 by default) and a tenth of it in the large-file view
# ("LargeFileViewSize" 10 MB), TEXT_MB (45) in the text view (limit 999 MB).
# They go to $TMPDIR (or /tmp) and are removed at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
large="${1:-1000}"
text="${2:-45}"
build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESLOOM_BUILD_BENCH=ON \
  -DTESLOOM_BUILD_TESTS=OFF -DTESLOOM_BUILD_GUI=ON >/dev/null
cmake --build "$build" --target large_file_view_bench -j "${TESLOOM_JOBS:-3}" >/dev/null
bench="$build/bench/large_file_view_bench"
work=$(mktemp -d "${TMPDIR:-/tmp}/tesloom-large-file-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# Records of about 90 bytes, one a line, as a JSON array.
generate() {
  python3 - "$1" "$2" <<'PY'
import sys
path, megabytes = sys.argv[1], float(sys.argv[2])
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
    out.write('  {"id": -1}\n]\n')
PY
}

# One run: prints "view MB first-paint stall index-whole RSS".
run() {
  TESLOOM_BENCH_FILE="$1" TESLOOM_BENCH_LIMIT_MB="$2" "$root/scripts/xvfb-test.sh" "$bench" \
    2>/dev/null | sed -n 's/^result //p'
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"
rows=()
tenth=$(( large / 10 ))
generate "$work/tenth.json" "$tenth"
rows+=("$(run "$work/tenth.json" 10)")
rm -f "$work/tenth.json"
generate "$work/large.json" "$large"
rows+=("$(run "$work/large.json" 10)")
rm -f "$work/large.json"
generate "$work/text.json" "$text"
rows+=("$(run "$work/text.json" 999)")
rm -f "$work/text.json"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

echo "| view | file MB | open to first painted lines | longest unanswered | index whole | peak RSS |"
echo "|---|---|---|---|---|---|"
for row in "${rows[@]}"; do
  read -r view mb paint stall index rss <<<"$row"
  [ "$view" = "text" ] && index="-" || index="${index} s"
  echo "| $view | $mb | $paint s | $stall s | $index | $rss MB |"
done
