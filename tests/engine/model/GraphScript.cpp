/*
 * Implements the dispatch members of the test script. `tick` counts calls per name, `check` fails
 * for a missing argument or for "broken", and `meddle` calls the graph's operations and records
 * each answer. Each member that succeeds returns 1.0, so the expressions that call them get the
 * number 1.
 */
#include "tests/engine/model/GraphScript.h"

namespace graph_test {

// Needs `graph` set first. The calls run in a fixed order, and the null analyzer passed to
// `insertCalculate` goes with `nodeToMark`.
void GraphScript::meddle()
{
    ComPtr<IEnumUnknown> changed;
    meddled["rebuild"] = graph->rebuild();
    meddled["recalculate"] = graph->recalculate(changed.put());
    meddled["clear"] = graph->clear();
    meddled["insertCalculate"] = graph->insertCalculate(nullptr, nullptr, nodeToMark.get(), 0, 1);
    meddled["markNodeAsChanged"] = graph->markNodeAsChanged(nodeToMark.get());
}

const DispatchTable<GraphScript>& GraphScript::Members()
{
    static const DispatchTable<GraphScript> table{
        {1, "tick",
         [](GraphScript& self, std::uint16_t, const DispatchArguments& arguments, Variant* result) {
             // With no argument nothing is counted, but 1 is still returned.
             if (!arguments.empty()) ++self.ticks[arguments[0].asString().str()];
             *result = Variant(1.0);
             return S_OK;
         }},
        {2, "check",
         [](GraphScript&, std::uint16_t, const DispatchArguments& arguments, Variant* result) {
             // E_FAIL here makes the evaluation of the calling expression fail.
             if (arguments.empty() || arguments[0].asString().str() == "broken") return E_FAIL;
             *result = Variant(1.0);
             return S_OK;
         }},
        {3, "meddle",
         [](GraphScript& self, std::uint16_t, const DispatchArguments&, Variant* result) {
             self.meddle();
             *result = Variant(1.0);
             return S_OK;
         }},
    };
    return table;
}

}  // namespace graph_test
