#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/model/MDGVertex.h"

namespace mdg {

// The vertices of the graph, their edges and their evaluation order.
class MDGraphData {
public:
    MDGraphData() = default;
    MDGraphData(const MDGraphData&) = delete;
    MDGraphData& operator=(const MDGraphData&) = delete;

    MDGVertex* find(IUnknown* identity, MipKind kind) const;
    MDGVertex* findOrCreate(IXMLDOMNode* node, IUnknown* identity, MipKind kind);

    // Gives the node's MIP of this kind its expression and makes it depend on
    // the value of every node it reads, except a calculate on its own node.
    // Throws MultipleMIPsException when the MIP already has an expression.
    void addMip(IXMLDOMNode* node, IUnknown* identity, MipKind kind, ComPtr<IVQXPathAnalyzer> expression,
                int contextPosition, int contextSize, const std::vector<ComPtr<IUnknown>>& reads);

    // Orders every vertex after those it depends on (Kahn's method) and
    // makes them all dirty. Throws LoopsInMDGException, naming the MIPs on the
    // cycles, when some cannot be ordered; the order then holds the others.
    // The in-degrees are counted afresh, so rebuilding twice gives the same
    // order.
    void rebuild();

    // Makes a vertex wait for the next recalculation.
    void markDirty(MDGVertex* vertex);
    // Puts a vertex made after the last rebuild at the end of the order.
    void appendToOrder(MDGVertex* vertex);

    // Computes the dirty vertices, the vertices that use now() and every
    // vertex that these reach, each once and in evaluation order; nothing
    // else is visited.
    void recalculate(const std::function<void(MDGVertex&)>& compute);

    void clear();

    bool hasCalculate(IUnknown* identity) const;
    std::size_t vertexCount() const { return vertices_.size(); }
    std::string graphviz() const;

private:
    void countInDegrees();
    void order(std::vector<MDGVertex*>& queue);
    std::string describeLoops() const;

    std::map<IUnknown*, MDGVertex*> heads_;  // ordered by identity
    std::vector<std::unique_ptr<MDGVertex>> vertices_;
    std::vector<MDGVertex*> order_;
    std::vector<MDGVertex*> pending_;   // dirty since the last recalculation
    std::vector<MDGVertex*> nowUsers_;  // ordered vertices whose expression calls now()
};

}  // namespace mdg
