#pragma once
#include <string>

#include "platform/xml/dom/IXMLDOMNode.h"

namespace mdg {

// Where a node stands in its document, as a path that reads like XPath:
// "/order/row[2]/@id", "/order/note/text()". A step is numbered only when
// siblings of the same name exist.
class MDGNodePath {
public:
    static std::string Of(IXMLDOMNode* node);

private:
    friend class MDGNodePaths;
    static std::string StepOf(IXMLDOMNode* node);
    static std::string NameTestOf(IXMLDOMNode* node);
    static int CountSiblingsNamed(IXMLDOMNode* node, const std::string& test, bool following);
};

}  // namespace mdg
