#pragma once
#include <string>
#include <unordered_map>

#include "platform/xml/dom/IXMLDOMNode.h"

namespace mdg {

// The paths of many nodes of a document, as MDGNodePath writes them, in
// time that grows with the nodes rather than with the square of their
// siblings: the steps of all children of a parent are worked out in one
// pass over them, and every path is kept for the nodes below it.
class MDGNodePaths {
public:
    const std::string& of(IXMLDOMNode* node);

private:
    struct Known {
        ComPtr<IUnknown> identity;  // keeps the key alive
        std::string path;
    };
    const std::string* find(IUnknown* identity) const;
    const std::string& remember(const ComPtr<IUnknown>& identity, std::string path);
    // Adds the paths of all children of a parent whose path is known.
    void addChildrenOf(IXMLDOMNode* parent, const std::string& parentPath);

    std::unordered_map<IUnknown*, Known> known_;
};

}  // namespace mdg
