#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs one for a given time:
#   scripts/fuzz.sh TARGET [SECONDS]     e.g. scripts/fuzz.sh xpath_compiler_fuzzer 600
# Corpora are kept in fuzz/corpus-TARGET; crashes land in the current folder.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
target="${1:?usage: scripts/fuzz.sh TARGET [SECONDS]}"
seconds="${2:-60}"
export VQ_BUILD_DIR="${VQ_BUILD_DIR:-$root/build-fuzz}"
CC=clang CXX=clang++ VQ_CMAKE_ARGS="-DVQ_FUZZ=ON -DVQ_TESTS=OFF -DVQ_BENCH=OFF ${VQ_CMAKE_ARGS:-}" \
    "$root/scripts/setup.sh" >/dev/null
corpus="$root/fuzz/corpus-$target"
mkdir -p "$corpus"
dictionary=()
[[ -f $root/fuzz/$target.dict ]] && dictionary=(-dict="$root/fuzz/$target.dict")
exec "$VQ_BUILD_DIR/bin/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "${dictionary[@]}" "$corpus"
