#!/usr/bin/env bash
# Sets up, builds and runs the main job on the sample: for now, expressions of
# the sample order form evaluated by the engine.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VQ_BUILD_DIR:-$root/build}"
export VQFORMS_REGISTRY="$build/registry"
"$root/scripts/setup.sh" >/dev/null
vqforms="$build/bin/vqforms"
sample="$root/examples/order.xml"
for expression in "count(/order/line)" "sum(/order/line/@quantity)" "/order/line[@quantity > 1]/@sku" \
                  "concat(/order/customer, ' ordered ', count(/order/line), ' lines')"; do
    echo "\$ vqforms eval \"$expression\" examples/order.xml"
    "$vqforms" eval "$expression" "$sample"
done
