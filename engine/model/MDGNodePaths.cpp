/*
 * Caches XPath-like node paths keyed by COM identity. of climbs from a node to the nearest cached
 * ancestor or to the document, then comes back down. On the way down, addChildrenOf gives a whole
 * child list its steps in one pass, so each sibling list is walked once rather than once per
 * sibling. Returned references point into the cache.
 */
#include "engine/model/MDGNodePaths.h"

#include <vector>

#include "engine/model/MDGNodePath.h"
#include "engine/model/MDGNodeTree.h"

namespace mdg {

const std::string* MDGNodePaths::find(IUnknown* identity) const
{
    auto found = known_.find(identity);
    return found == known_.end() ? nullptr : &found->second.path;
}

// operator[] replaces any earlier path for the identity. The stored reference keeps the key
// pointer from being freed and reused by another node.
const std::string& MDGNodePaths::remember(const ComPtr<IUnknown>& identity, std::string path)
{
    Known& known = known_[identity.get()];
    known.identity = identity;
    known.path = std::move(path);
    return known.path;
}

// Climbs to the nearest node whose path is known (or to the top), then
// comes down again, working out each level's children at once. A list of
// its own, not recursion, so that deep documents are no danger.
const std::string& MDGNodePaths::of(IXMLDOMNode* node)
{
    std::vector<ComPtr<IXMLDOMNode>> below;
    ComPtr<IXMLDOMNode> top(node);
    std::string path;
    while (top) {
        ComPtr<IUnknown> identity = IdentityOf(top);
        if (const std::string* known = find(identity.get())) {
            path = *known;
            break;
        }
        if (MDGNodeTree::TypeOf(top.get()) == NODE_DOCUMENT) {
            path = remember(identity, "/");
            break;
        }
        below.push_back(top);
        top = MDGNodeTree::ParentOf(top.get());
    }
    // result points into known_, whose elements keep their address as the map grows, so it stays
    // valid across later remember calls.
    const std::string* result = &path;
    for (auto step = below.rbegin(); step != below.rend(); ++step) {
        IXMLDOMNode* current = step->get();
        ComPtr<IUnknown> identity = IdentityOf(*step);
        IXMLDOMNode* parent = step == below.rbegin() ? top.get() : (step - 1)->get();
        // Stripping the lone "/" lets a child of the document get "/order", not "//order".
        const std::string parentPath = *result == "/" ? "" : *result;
        // Only the topmost step can lack a parent, when the climb ran off a tree that has no
        // document node.
        if (!parent) {
            result = &remember(identity, "/" + MDGNodePath::StepOf(current));
        } else if (MDGNodeTree::TypeOf(current) == NODE_ATTRIBUTE) {
            result = &remember(identity, parentPath + "/@" + MDGNodePath::NameTestOf(current));
        } else {
            addChildrenOf(parent, parentPath);
            const std::string* added = find(identity.get());
            result = added ? added : &remember(identity, parentPath + "/" + MDGNodePath::StepOf(current));
        }
    }
    // Reached when the node itself was cached or was the document. Remembering again returns a
    // reference into the cache instead of the local path, which would dangle.
    if (result == &path) return remember(IdentityOf(ComPtr<IXMLDOMNode>(node)), path);
    return *result;
}

void MDGNodePaths::addChildrenOf(IXMLDOMNode* parent, const std::string& parentPath)
{
    struct Child {
        ComPtr<IUnknown> identity;
        std::string test;
    };
    std::vector<Child> children;
    // Two passes are made: first each name test is counted, then each is numbered. Children a, b,
    // a become a[1], b, a[2].
    std::unordered_map<std::string, int> counts;
    for (const auto& child : MDGNodeTree::ChildrenOf(parent)) {
        std::string test = MDGNodePath::NameTestOf(child.get());
        ++counts[test];
        children.push_back({IdentityOf(child), std::move(test)});
    }
    std::unordered_map<std::string, int> seen;
    for (const Child& child : children) {
        const int number = ++seen[child.test];
        std::string step =
            counts[child.test] == 1 ? child.test : child.test + "[" + std::to_string(number) + "]";
        remember(child.identity, parentPath + "/" + step);
    }
}

}  // namespace mdg
