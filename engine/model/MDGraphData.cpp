/*
 * Holds the dependency graph of model item properties. Vertices are owned by vertices_ and chained
 * per node identity from heads_; addMip makes each read node's calculate vertex a predecessor of
 * the MIP. rebuild orders all vertices with Kahn's method and marks them dirty. recalculate then
 * computes dirty vertices, now() users and whatever they reach, in that order. markDirty and
 * appendToOrder let vertices join between rebuilds, and on a cycle rebuild throws with the MIPs
 * that describeLoops finds.
 */
#include "engine/model/MDGraphData.h"

#include <queue>
#include <unordered_map>

#include "engine/model/LoopsInMDGException.h"
#include "engine/model/MDGNodePath.h"
#include "engine/model/MDGNodePaths.h"
#include "engine/model/MultipleMIPsException.h"

namespace mdg {

namespace {

std::string Label(const MDGVertex& vertex)
{
    return std::string(vertex.kindName()) + " of " + MDGNodePath::Of(vertex.node.get());
}

std::string QuotedForGraphviz(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text) {
        // Backslash-escapes quotes and backslashes: a"b becomes "a\"b".
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

bool UsesNow(const MDGVertex& vertex)
{
    VARIANT_BOOL usesNow = VARIANT_FALSE;
    return vertex.expression && vertex.expression->get_functionUsage(&usesNow) == S_OK &&
           usesNow != VARIANT_FALSE;
}

}  // namespace

MDGVertex* MDGraphData::find(IUnknown* identity, MipKind kind) const
{
    auto head = heads_.find(identity);
    if (head == heads_.end()) return nullptr;
    for (MDGVertex* vertex = head->second; vertex; vertex = vertex->next)
        if (vertex->kind == kind) return vertex;
    return nullptr;
}

MDGVertex* MDGraphData::findOrCreate(IXMLDOMNode* node, IUnknown* identity, MipKind kind)
{
    if (MDGVertex* existing = find(identity, kind)) return existing;
    auto vertex = std::make_unique<MDGVertex>(ComPtr<IXMLDOMNode>(node), identity, kind);
    MDGVertex*& head = heads_[identity];
    vertex->next = head;
    head = vertex.get();
    vertices_.push_back(std::move(vertex));
    return head;
}

void MDGraphData::addMip(IXMLDOMNode* node, IUnknown* identity, MipKind kind,
                         ComPtr<IVQXPathAnalyzer> expression, int contextPosition, int contextSize,
                         const std::vector<ComPtr<IUnknown>>& reads)
{
    MDGVertex* mip = findOrCreate(node, identity, kind);
    // Thrown before anything changes, so the earlier MIP stays as it was.
    if (mip->expression) throw MultipleMIPsException();
    mip->expression = std::move(expression);
    mip->contextPosition = contextPosition;
    mip->contextSize = contextSize;
    for (const auto& read : reads) {
        // A calculate that reads its own node would be an edge to itself, and so a loop.
        if (kind == MipKind::Calculate && read.get() == identity) continue;
        auto readNode = read.query<IXMLDOMNode>();
        if (!readNode) continue;
        // A node read twice gives two edges. countInDegrees and order both count each edge, so
        // they agree.
        findOrCreate(readNode.get(), read.get(), MipKind::Calculate)->dependents.push_back(mip);
    }
}

void MDGraphData::countInDegrees()
{
    for (auto& vertex : vertices_) vertex->inDegree = 0;
    for (auto& vertex : vertices_)
        for (MDGVertex* dependent : vertex->dependents) ++dependent->inDegree;
}

void MDGraphData::rebuild()
{
    order_.clear();
    pending_.clear();
    nowUsers_.clear();
    countInDegrees();
    std::vector<MDGVertex*> queue;
    // heads_ is ordered by pointer value, so ready vertices start in the order of their identity
    // addresses, and within a node in its chain's newest-first order.
    for (const auto& [identity, head] : heads_) {
        for (MDGVertex* vertex = head; vertex; vertex = vertex->next) {
            vertex->orderIndex = -1;
            vertex->queued = false;
            if (vertex->inDegree == 0) queue.push_back(vertex);
        }
    }
    order(queue);
    // Ordered vertices stay ordered and dirty even when this throws.
    if (order_.size() < vertices_.size()) throw LoopsInMDGException(describeLoops());
}

void MDGraphData::order(std::vector<MDGVertex*>& queue)
{
    // The queue grows while it is read by index. A vertex joins the end once its last dependency
    // is placed, which puts it after every vertex it depends on.
    for (std::size_t next = 0; next < queue.size(); ++next) {
        MDGVertex* vertex = queue[next];
        for (MDGVertex* dependent : vertex->dependents)
            if (--dependent->inDegree == 0) queue.push_back(dependent);
        appendToOrder(vertex);
        markDirty(vertex);
        if (UsesNow(*vertex)) nowUsers_.push_back(vertex);
    }
}

// The vertices left out of the order lie on a cycle or after one. Those after
// one are peeled off from the end, leaving the MIPs that form the cycles.
std::string MDGraphData::describeLoops() const
{
    std::unordered_map<MDGVertex*, int> leftOutDependents;
    std::unordered_map<MDGVertex*, std::vector<MDGVertex*>> leftOutDependencies;
    for (const auto& vertex : vertices_) {
        if (vertex->isOrdered()) continue;
        // Creates the entry with zero, so a left-out vertex with no left-out dependents can be
        // peeled.
        leftOutDependents[vertex.get()];
        for (MDGVertex* dependent : vertex->dependents) {
            if (dependent->isOrdered()) continue;
            ++leftOutDependents[vertex.get()];
            leftOutDependencies[dependent].push_back(vertex.get());
        }
    }
    std::vector<MDGVertex*> peel;
    for (const auto& [vertex, count] : leftOutDependents)
        if (count == 0) peel.push_back(vertex);
    // Example: the calculates of a and b read each other, and a relevant of c reads a. c has no
    // left-out dependents and is peeled, which lowers a's count to one; a and b remain.
    while (!peel.empty()) {
        MDGVertex* vertex = peel.back();
        peel.pop_back();
        leftOutDependents.erase(vertex);
        for (MDGVertex* dependency : leftOutDependencies[vertex])
            if (--leftOutDependents[dependency] == 0) peel.push_back(dependency);
    }
    std::string description;
    for (const auto& vertex : vertices_) {
        if (!leftOutDependents.contains(vertex.get())) continue;
        if (!description.empty()) description += ", ";
        description += Label(*vertex);
    }
    return description;
}

void MDGraphData::markDirty(MDGVertex* vertex)
{
    vertex->dirty = true;
    pending_.push_back(vertex);
}

void MDGraphData::appendToOrder(MDGVertex* vertex)
{
    // Its index is the current length, so it sorts after every vertex already ordered.
    vertex->orderIndex = static_cast<std::int32_t>(order_.size());
    order_.push_back(vertex);
}

void MDGraphData::recalculate(const std::function<void(MDGVertex&)>& compute)
{
    // later makes the queue yield the smallest orderIndex first, so in a Kahn order a vertex comes
    // after the queued vertices it depends on. Example: take the order a0, b1, c2, with a and b
    // feeding c, and a and b pending. The loop pops a and queues c, pops b and finds c already
    // queued, and computes c once, last.
    auto later = [](const MDGVertex* a, const MDGVertex* b) { return a->orderIndex > b->orderIndex; };
    std::priority_queue<MDGVertex*, std::vector<MDGVertex*>, decltype(later)> queue(later);
    auto enqueue = [&queue](MDGVertex* vertex) {
        // Unordered vertices, such as those left on a loop, are never computed; queued stops a
        // second entry.
        if (!vertex->isOrdered() || vertex->queued) return;
        vertex->queued = true;
        queue.push(vertex);
    };
    for (MDGVertex* vertex : pending_) enqueue(vertex);
    pending_.clear();
    for (MDGVertex* vertex : nowUsers_) {
        vertex->dirty = true;
        enqueue(vertex);
    }
    while (!queue.empty()) {
        MDGVertex* vertex = queue.top();
        queue.pop();
        vertex->queued = false;
        compute(*vertex);
        for (MDGVertex* dependent : vertex->dependents) {
            dependent->dirty = true;
            enqueue(dependent);
        }
        // Cleared only after compute, so compute still sees the vertex as dirty.
        vertex->dirty = false;
    }
}

void MDGraphData::clear()
{
    heads_.clear();
    order_.clear();
    pending_.clear();
    nowUsers_.clear();
    vertices_.clear();
}

bool MDGraphData::hasCalculate(IUnknown* identity) const
{
    MDGVertex* value = find(identity, MipKind::Calculate);
    // A calculate vertex created only as a read target has no expression.
    return value && value->expression;
}

std::string MDGraphData::graphviz() const
{
    std::unordered_map<const MDGVertex*, std::size_t> numbers;
    MDGNodePaths paths;
    std::string dot = "digraph mdg {\n";
    for (const auto& vertex : vertices_) {
        std::size_t number = numbers.size();
        numbers[vertex.get()] = number;
        dot += "  v" + std::to_string(number) +
               " [label=" + QuotedForGraphviz(paths.of(vertex->node.get()) + " " + vertex->kindName()) +
               "];\n";
    }
    for (const auto& vertex : vertices_)
        for (const MDGVertex* dependent : vertex->dependents)
            dot += "  v" + std::to_string(numbers[vertex.get()]) + " -> v" +
                   std::to_string(numbers[dependent]) + ";\n";
    return dot + "}\n";
}

}  // namespace mdg
