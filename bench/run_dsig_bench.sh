#!/usr/bin/env bash
# Builds the benchmarks (release) and prints one table: signing and verifying
# generated XML documents of the given sizes in megabytes (default 50 and
# 200) and 1,000 small documents, enveloped over the whole document with an
# RSA-2048 certificate and SHA-256, next to xmlsec1 --sign and --verify with
# the same key, with the time and peak memory of each and the ratios.
# xmlsec1 is started once per small document, as a batch of files would be.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(50 200)
command -v xmlsec1 >/dev/null || { echo "xmlsec1 is needed (scripts/install-deps.sh installs it)" >&2; exit 1; }
build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESLOOM_BUILD_BENCH=ON \
  -DTESLOOM_BUILD_TESTS=OFF -DTESLOOM_BUILD_GUI=OFF >/dev/null
cmake --build "$build" -j "${TESLOOM_JOBS:-3}" --target dsig_sign_bench >/dev/null
bench="$build/bench/dsig_sign_bench"
work=$(mktemp -d "${TMPDIR:-/tmp}/tesloom-dsig-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 2 -subj "/CN=Bench signer" \
  -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
cat "$work/cert.pem" "$work/key.pem" > "$work/signer.pem"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"

# Runs a command; one line "seconds peak-MB exit-code".
measure() {
  python3 - "$@" <<'PY'
import resource, subprocess, sys, time
start = time.perf_counter()
done = subprocess.run(["bash", "-c", sys.argv[1]] if len(sys.argv) == 2 else sys.argv[1:],
                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
seconds = time.perf_counter() - start
print(f"{seconds:.2f} {resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024:.0f} {done.returncode}")
PY
}
rows=()
# Adds a table row from two measurements: ours and xmlsec1's.
row() {
  local label=$1 ours=$2 ref=$3
  read -r s1 m1 c1 <<< "$ours"
  read -r s2 m2 c2 <<< "$ref"
  rows+=("$(python3 -c "
s1, m1, s2, m2 = $s1, $m1, $s2, $m2
print(f'| $label | {s1:.2f} s, {m1:.0f} MB (exit $c1) | {s2:.2f} s, {m2:.0f} MB (exit $c2) | {s2 / s1:.2f}x | {m1 / max(m2, 1):.2f} |')")")
}

for size in "${sizes[@]}"; do
  "$bench" generate "$work/big.xml" "$size"
  "$bench" template "$work/big.xml" "$work/big-template.xml"
  row "sign ${size} MB" "$(measure "$bench" sign "$work/signer.pem" "$work/big.xml" "$work/big-ours.xml")" \
    "$(measure xmlsec1 --sign --privkey-pem "$work/key.pem" --output "$work/big-xmlsec.xml" "$work/big-template.xml")"
  row "verify ${size} MB" "$(measure "$bench" verify "$work/signer.pem" "$work/big-xmlsec.xml")" \
    "$(measure xmlsec1 --verify --pubkey-cert-pem "$work/cert.pem" "$work/big-xmlsec.xml")"
  rm -f "$work"/big*.xml
done

"$bench" small "$work/small" 1000
mkdir -p "$work/small-templates" "$work/small-xmlsec"
for f in "$work"/small/*.xml; do "$bench" template "$f" "$work/small-templates/$(basename "$f")"; done
row "sign 1000 small" "$(measure "$bench" signall "$work/signer.pem" "$work/small" "$work/small-ours")" \
  "$(measure "for f in '$work'/small-templates/*.xml; do xmlsec1 --sign --privkey-pem '$work/key.pem' --output '$work/small-xmlsec/'\$(basename \$f) \$f || exit 1; done")"
row "verify 1000 small" "$(measure "$bench" verifyall "$work/signer.pem" "$work/small-xmlsec")" \
  "$(measure "for f in '$work'/small-xmlsec/*.xml; do xmlsec1 --verify --pubkey-cert-pem '$work/cert.pem' \$f >/dev/null 2>&1 || exit 1; done")"

echo
echo "| run | Quorri signature code | xmlsec1 | speed (xmlsec1 time / ours) | peak RSS ours/xmlsec1 |"
echo "|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
echo
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
