#!/usr/bin/env bash
# Builds (optimised) and runs the benchmarks; extra arguments go to each
# benchmark program (e.g. --benchmark_filter=evaluate).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export VQ_BUILD_DIR="${VQ_BUILD_DIR:-$root/build-release}"
VQ_CMAKE_ARGS="-DCMAKE_BUILD_TYPE=Release ${VQ_CMAKE_ARGS:-}" "$root/scripts/setup.sh" >/dev/null
for program in "$VQ_BUILD_DIR"/bin/*_bench; do
    echo "== $(basename "$program")"
    "$program" "$@"
done
