#!/usr/bin/env bash
# Sets up, builds and runs the main job: the example page, headless, with a
# component the host loads through the registry, a timer, a style sheet and
# a script of its own file; then the order form as the page filter hands it
# to the browser and as a user fills it in (a quantity typed updates the
# line amount and the total; one that is not a number shows its alert), and
# expressions of the sample order evaluated by the engine; last, the order
# form served live until Ctrl-C (not with --no-serve).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VQ_BUILD_DIR:-$root/build}"
export VQFORMS_REGISTRY="$build/registry"
"$root/scripts/setup.sh" >/dev/null
vqforms="$build/bin/vqforms"
echo "\$ vqforms run examples/ticker.html --do 'wait 3000' --do 'click #reset' --do 'wait 1000' --dump text"
"$vqforms" run "$root/examples/ticker.html" --do "wait 3000" --do "click #reset" --do "wait 1000" --dump text
echo "\$ vqforms transcode examples/order-form.xhtml"
"$vqforms" transcode "$root/examples/order-form.xhtml"
echo
echo "\$ vqforms run examples/order-form.xhtml --do 'type input 2' --dump text"
"$vqforms" run "$root/examples/order-form.xhtml" --do "type input 2" --dump text
echo "\$ vqforms run examples/order-form.xhtml --do 'type input x' --dump dom | grep -o '<xforms:alert[^>]*>'"
"$vqforms" run "$root/examples/order-form.xhtml" --do "type input x" --dump dom | grep -o '<xforms:alert[^>]*>'
echo
sample="$root/examples/order.xml"
for expression in "count(/order/line)" "sum(/order/line/@quantity)" "/order/line[@quantity > 1]/@sku" \
                  "concat(/order/customer, ' ordered ', count(/order/line), ' lines')"; do
    echo "\$ vqforms eval \"$expression\" examples/order.xml"
    "$vqforms" eval "$expression" "$sample"
done
[[ "${1:-}" == "--no-serve" ]] && exit 0
echo
echo "\$ vqforms serve examples/order-form.xhtml"
echo "Open the address below in a browser on this machine; Ctrl-C stops the server."
exec "$vqforms" serve "$root/examples/order-form.xhtml"
