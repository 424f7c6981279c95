#!/usr/bin/env bash
# Page operations in the host beside Chromium, measured in one run: builds
# (optimised) page_ops_bench, has it write the same operations as browser
# pages, runs each page in headless Chromium (Debian's chromium package,
# installed when missing) and prints, per operation, page size N and count
# K, the time of one operation in both and their ratio. Extra arguments go
# to page_ops_bench (e.g. --benchmark_filter=removeChild). Never part of
# the test suite. Both sides give their fastest of several runs (five in the
# host, CHROMIUM_RUNS page loads in Chromium, 3 unless set): on a shared
# machine other work only ever adds time. The host's growth is of its
# processor time, which other work does not add to; the ratio to Chromium
# is of elapsed time on both sides.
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
    if run.get("aggregate_name") == "min":
        _, op, n, k = run["run_name"].split("/")[:4]
        print(f"{op}-{n[2:]}-{k[2:]}.html")
PY
for page in $(sort -u "$work/wanted"); do
    for ((run = 0; run < ${CHROMIUM_RUNS:-3}; ++run)); do
        chromium --headless --no-sandbox --disable-gpu --dump-dom "file://$work/$page" 2>/dev/null |
            sed -n 's:.*<pre id="result">\([^<]*\)</pre>.*:\1:p' >> "$work/chromium.txt" || true
    done
done

python3 - "$work/host.json" "$work/chromium.txt" <<'PY'
import json, sys
chromium = {}
for line in open(sys.argv[2]):
    op, n, k, ms = line.split()
    per_op = float(ms) * 1000 / int(k)
    chromium[(op, n, k)] = min(per_op, chromium.get((op, n, k), per_op))
host = {}
print(f"{'operation':<20}{'N':>7}{'K':>7}{'host us/op':>13}{'host cpu':>10}{'chromium us/op':>16}{'ratio':>8}")
for run in json.load(open(sys.argv[1]))["benchmarks"]:
    if run.get("aggregate_name") != "min":
        continue
    _, op, n, k = run["run_name"].split("/")[:4]
    n, k = n[2:], k[2:]
    ours = run["per_op"] * 1e6
    cpu = run.get("cpu_per_op", run["per_op"]) * 1e6
    host[(op, n, k)] = cpu
    theirs = chromium.get((op, n, k))
    shown = f"{theirs:16.3f}{ours / theirs:8.1f}" if theirs else f"{'-':>16}{'-':>8}"
    print(f"{op:<20}{n:>7}{k:>7}{ours:13.3f}{cpu:10.3f}{shown}")

# Growth of the time of one operation from 1,000 to 10,000: of K on each
# page size, and of N at each count.
def growth(times, op):
    def ratio(low, high):
        return f"{times[high] / times[low]:6.2f}" if low in times and high in times else f"{'-':>6}"
    small, large = "1000", "10000"
    return (ratio((op, small, small), (op, small, large)) + ratio((op, large, small), (op, large, large)) +
            ratio((op, small, small), (op, large, small)) + ratio((op, small, large), (op, large, large)))
# Columns: K grown on the page of N=1k and of 10k, N grown with K=1k and 10k.
columns = "  K@1k K@10k  N@1k N@10k"
print(f"\n{'growth 1,000 -> 10,000':<24}{columns}  {columns}\n{'':<24}{'host (cpu)':>24}  {'chromium':>24}")
for op in dict.fromkeys(key[0] for key in host):
    print(f"{op:<24}{growth(host, op)}  {growth(chromium, op)}")
PY
