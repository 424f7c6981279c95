#!/usr/bin/env bash
# The live view's speed in Debian's chromium (headless, through
# playwright-core): from a key event in the tab to the batch it causes
# applied there (median and 90th percentile of 30 edits, and the part from
# sending the field's text to the batch applied), and from navigation to the
# page shown, on pages of 1,000 and 10,000 table rows where each typed
# quantity updates a total by page script; beside chromium alone running the
# same page and script. Sets up and builds first (scripts/setup.sh). Never
# part of the test suite.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VQ_BUILD_DIR:-$root/build}"
export VQFORMS_REGISTRY="$build/registry"
VQ_BUILD_DIR="$build" "$root/scripts/setup.sh" >/dev/null
VQFORMS_BIN="$build/bin/vqforms" node "$root/bench/live/live-bench.js"
