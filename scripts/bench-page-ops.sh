#!/usr/bin/env bash
# Page operations in the host beside Chromium, measured in one run: builds
# (optimised) page_ops_bench, has it write the same operations as browser
# pages, runs each page in headless Chromium (Debian's chromium package,
# installed when missing) and prints, per operation, page size N and count
# K, the time of one operation in both and their ratio. Extra arguments go
# to page_ops_bench (e.g. --benchmark_filter=removeChild). Never part of
# the test suite.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VQ_BUILD_DIR:-$root/build-release}"

if ! command -v chromium >/dev/null; then
    sudo_prefix=()
    [[ $(id -u) -ne 0 ]] && sudo_prefix=(sudo)
    DEBIAN_FRONTEND=noninteractive "${sudo_prefix[@]}" apt-get install -y -qq chromium >/dev/null
fi

# A build folder already configured keeps its build type; a new one is optimised.
[[ -f "$build/CMakeCache.txt" ]] || cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target page_ops_bench >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/bin/page_ops_bench" --write-pages "$work"
"$build/bin/page_ops_bench" --benchmark_format=json --benchmark_out="$work/host.json" \
    --benchmark_out_format=json "$@" >/dev/null

# Only the pages of the operations the host measured.
python3 - "$work/host.json" > "$work/wanted" <<'PY'
import json, sys
for run in json.load(open(sys.argv[1]))["benchmarks"]:
    if run.get("aggregate_name") == "median":
        _, op, n, k = run["run_name"].split("/")[:4]
        print(f"{op}-{n[2:]}-{k[2:]}.html")
PY
for page in $(sort -u "$work/wanted"); do
    chromium --headless --no-sandbox --disable-gpu --dump-dom "file://$work/$page" 2>/dev/null |
        sed -n 's:.*<pre id="result">\([^<]*\)</pre>.*:\1:p' >> "$work/chromium.txt" || true
done

python3 - "$work/host.json" "$work/chromium.txt" <<'PY'
import json, sys
chromium = {}
for line in open(sys.argv[2]):
    op, n, k, ms = line.split()
    chromium[(op, n, k)] = float(ms) * 1000 / int(k)
print(f"{'operation':<20}{'N':>7}{'K':>7}{'host us/op':>13}{'chromium us/op':>16}{'ratio':>8}")
for run in json.load(open(sys.argv[1]))["benchmarks"]:
    if run.get("aggregate_name") != "median":
        continue
    _, op, n, k = run["run_name"].split("/")[:4]
    n, k = n[2:], k[2:]
    ours = run["per_op"] * 1e6
    theirs = chromium.get((op, n, k))
    shown = f"{theirs:16.3f}{ours / theirs:8.1f}" if theirs else f"{'-':>16}{'-':>8}"
    print(f"{op:<20}{n:>7}{k:>7}{ours:13.3f}{shown}")
PY
