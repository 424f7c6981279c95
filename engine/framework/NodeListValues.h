#pragma once
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/com/Variant.h"

struct IXMLDOMElement;

// Instance nodes as evaluations hand them back.
namespace node_list_values {

// The nodes of a node list held in the value (their identities); none for
// any other value.
std::vector<ComPtr<IUnknown>> NodesOf(const Variant& value);

// The (local name, namespace URI) of each child element.
std::set<std::pair<std::string, std::string>> ChildElementNames(IXMLDOMElement* parent);

}  // namespace node_list_values
