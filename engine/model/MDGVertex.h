#pragma once
#include <cstdint>
#include <vector>

#include "engine/expr/IVQXPathAnalyzer.h"
#include "platform/xml/dom/IXMLDOMNode.h"

namespace mdg {

// The kinds of model item property. A calculate vertex also stands for the
// node's value, on which every MIP that reads the node depends.
enum class MipKind : std::uint8_t { Calculate = 0, Readonly = 1, Constraint = 2, Required = 3, Relevant = 4 };

// One MIP of one node: its expression, the vertices that must be recomputed
// after it, and its place in the evaluation order.
class MDGVertex {
public:
    MDGVertex(ComPtr<IXMLDOMNode> node, IUnknown* identity, MipKind kind);

    static const char* NameOf(MipKind kind);
    const char* kindName() const { return NameOf(kind); }
    bool isOrdered() const { return orderIndex >= 0; }

    ComPtr<IXMLDOMNode> node;
    IUnknown* identity;  // kept alive by node
    ComPtr<IVQXPathAnalyzer> expression;
    std::vector<MDGVertex*> dependents;  // in insertion order
    std::int32_t inDegree = 0;
    MipKind kind;
    std::int32_t contextSize = 1;
    std::int32_t contextPosition = 0;
    bool dirty = true;
    bool queued = false;           // waiting in the recalculation queue
    bool usesNow = false;          // recomputed by every recalculation
    std::int32_t orderIndex = -1;  // place in the evaluation order; -1 until ordered
    MDGVertex* next = nullptr;     // the next vertex of the same node
};

}  // namespace mdg
