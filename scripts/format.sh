#!/usr/bin/env bash
# Applies the project's .clang-format to every C++ file that git tracks.
#   scripts/format.sh           rewrites the files in place
#   scripts/format.sh --check   changes nothing; lists the files that differ and fails if any do
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
formatter="$(command -v clang-format-14 || command -v clang-format || true)"
if [[ -z "$formatter" ]]; then
    echo "format: clang-format is not installed (scripts/setup.sh installs it)" >&2
    exit 1
fi

mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
if [[ "${1:-}" == "--check" ]]; then
    # One formatter run for all files; each difference is reported as "FILE:LINE:COLUMN: error: …".
    mapfile -t differing < <("$formatter" --dry-run --Werror "${files[@]}" 2>&1 |
        sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)
    if ((${#differing[@]})); then
        printf 'format: %s differs from .clang-format\n' "${differing[@]}" >&2
        echo "format: run scripts/format.sh to apply it" >&2
        exit 1
    fi
    echo "format: ${#files[@]} files follow .clang-format"
else
    "$formatter" -i "${files[@]}"
fi
