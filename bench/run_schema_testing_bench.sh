#!/usr/bin/env bash
# Builds the benchmarks (release) and times, next to python3's jsonschema
# doing the same validations in the same run:
#   - a JSON Schema test collection of COUNT (10,000) generated instance files
#     against a mid-size 2020-12 schema, recorded twice (the second run
#     compared with the first as reference);
#   - the 2020-12 folder of the JSON-Schema-Test-Suite through the test-suite
#     task, every case.
# Prints files (or cases) per second and the ratios.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/bench"
suite="${SUITE:-$root/../shared/testsuites/JSON-Schema-Test-Suite/tests/draft2020-12}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESLOOM_BUILD_BENCH=ON \
  -DTESLOOM_BUILD_TESTS=OFF -DTESLOOM_BUILD_GUI=OFF >/dev/null
cmake --build "$build" -j "${TESLOOM_JOBS:-3}" --target schema_testing_bench >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/tesloom-schema-testing-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
"$build/bench/schema_testing_bench" generate "$work" "${COUNT:-10000}"
ours=$("$build/bench/schema_testing_bench" collection "$work")
echo "$ours"
python3 - "$work" "$ours" <<'PY'
import glob, json, re, sys, time
import jsonschema
folder, ours = sys.argv[1:]
schema = json.load(open(folder + "/schema.json"))
validator = jsonschema.Draft202012Validator(schema, format_checker=jsonschema.FormatChecker())
files = sorted(glob.glob(folder + "/tests/*.json"))
start = time.perf_counter()
invalid = sum(1 for f in files if list(validator.iter_errors(json.load(open(f)))))
seconds = time.perf_counter() - start
rate = len(files) / seconds
first = float(re.search(r"first run: \d+ files in [0-9.]+ s, ([0-9.]+) files/s", ours).group(1))
print(f"python3 jsonschema: {len(files)} files in {seconds:.2f} s, {rate:.0f} files/s, "
      f"{invalid} invalid; ratio (ours/python, files per second) {first / rate:.2f}")
PY
ours=$("$build/bench/schema_testing_bench" suite "$suite")
echo "$ours"
python3 - "$suite" "$ours" <<'PY'
import glob, json, re, sys, time
import jsonschema
folder, ours = sys.argv[1:]
cases = mismatches = 0
start = time.perf_counter()
for path in sorted(glob.glob(folder + "/**/*.json", recursive=True)):
    for group in json.load(open(path)):
        try:
            validator = jsonschema.Draft202012Validator(group["schema"])
        except Exception:
            continue
        for test in group["tests"]:
            cases += 1
            try:
                valid = validator.is_valid(test["data"])
            except Exception:
                valid = None
            mismatches += valid != test["valid"]
seconds = time.perf_counter() - start
rate = cases / seconds
mine = float(re.search(r"([0-9.]+) cases/s", ours).group(1))
print(f"python3 jsonschema: {cases} cases in {seconds:.2f} s, {rate:.0f} cases/s, "
      f"{mismatches} mismatches; ratio (ours/python, cases per second) {mine / rate:.2f}")
PY
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
