#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/model/IMDGraph.h"
#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"

namespace graph_test {

// Page script reached from MIP expressions as js:...: it counts the
// evaluations, fails when given "broken", and tries to change the graph while the
// graph computes.
class GraphScript : public DispatchObject<GraphScript, ComObject<IDispatch>> {
public:
    std::map<std::string, int> ticks;  // tick(name): 1, counted per name
                                       // check(text): 1, or a failure for "broken"
    ComPtr<IMDGraph> graph;            // meddle() calls into it
    ComPtr<IUnknown> nodeToMark;
    std::map<std::string, HRESULT> meddled;  // what each call answered

    static const DispatchTable<GraphScript>& Members();

private:
    void meddle();
};

}  // namespace graph_test
