#!/usr/bin/env bash
# Builds the benchmarks (release) and signs a generated XML document of the
# given size in megabytes (default 100) and 1,000 small documents, enveloped
# over the whole document with an RSA-2048 certificate and SHA-256, next to
# xmlsec1 --sign on the same files, with the time and peak memory ratios.
# Then verifies the signed files with the certificate next to xmlsec1 --verify.
# xmlsec1 is started once per small document, as a batch of files would be.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
size="${1:-100}"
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
"$bench" generate "$work/big.xml" "$size"
"$bench" template "$work/big.xml" "$work/big-template.xml"
"$bench" small "$work/small" 1000
mkdir -p "$work/small-templates" "$work/small-xmlsec"
for f in "$work"/small/*.xml; do "$bench" template "$f" "$work/small-templates/$(basename "$f")"; done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
timed() {
  python3 - "$@" <<'PY'
import resource, subprocess, sys, time
label, command = sys.argv[1], sys.argv[2:]
start = time.perf_counter()
done = subprocess.run(["bash", "-c", command[0]] if len(command) == 1 else command,
                      stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
seconds = time.perf_counter() - start
rss = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
tail = done.stderr.decode(errors="replace").strip().splitlines()[-1:] or [""]
print(f"{label}: {seconds:.2f} s, exit {done.returncode}, peak RSS {rss:.0f} MB {tail[0]}")
PY
}
compare() {
  python3 - "$@" <<'PY'
import re, sys
label, ours, ref = sys.argv[1:]
def parse(line):
    return float(re.search(r"([0-9.]+) s", line).group(1)), float(re.search(r"peak RSS ([0-9.]+) MB", line).group(1))
(s1, m1), (s2, m2) = parse(ours), parse(ref)
print(f"{label}: time ours/xmlsec1 {s1 / s2:.2f}, peak RSS ours/xmlsec1 {m1 / max(m2, 1):.2f}")
PY
}
ours=$(timed "dsig_sign_bench sign ${size} MB" "$bench" sign "$work/signer.pem" "$work/big.xml" "$work/big-ours.xml"); echo "$ours"
ref=$(timed "xmlsec1 --sign ${size} MB" xmlsec1 --sign --privkey-pem "$work/key.pem" --output "$work/big-xmlsec.xml" "$work/big-template.xml"); echo "$ref"
compare "sign ${size} MB" "$ours" "$ref"
ours=$(timed "dsig_sign_bench signall 1000" "$bench" signall "$work/signer.pem" "$work/small" "$work/small-ours"); echo "$ours"
ref=$(timed "xmlsec1 --sign x1000" "for f in '$work'/small-templates/*.xml; do xmlsec1 --sign --privkey-pem '$work/key.pem' --output '$work/small-xmlsec/'\$(basename \$f) \$f || exit 1; done"); echo "$ref"
compare "sign 1000 small" "$ours" "$ref"
ours=$(timed "dsig_sign_bench verify ${size} MB" "$bench" verify "$work/signer.pem" "$work/big-ours.xml"); echo "$ours"
ref=$(timed "xmlsec1 --verify ${size} MB" xmlsec1 --verify --pubkey-cert-pem "$work/cert.pem" "$work/big-ours.xml"); echo "$ref"
compare "verify ${size} MB" "$ours" "$ref"
ours=$(timed "dsig_sign_bench verifyall 1000" "$bench" verifyall "$work/signer.pem" "$work/small-ours"); echo "$ours"
ref=$(timed "xmlsec1 --verify x1000" "for f in '$work'/small-ours/*.xml; do xmlsec1 --verify --pubkey-cert-pem '$work/cert.pem' \$f >/dev/null 2>&1 || exit 1; done"); echo "$ref"
compare "verify 1000 small" "$ours" "$ref"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
