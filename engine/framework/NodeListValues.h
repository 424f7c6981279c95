#pragma once
#include <string>
#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/com/Variant.h"

struct IXMLDOMElement;

// Instance nodes as evaluations hand them back.
namespace node_list_values {

// The nodes of a node list held in the value (their identities); none for
// any other value.
std::vector<ComPtr<IUnknown>> NodesOf(const Variant& value);

// Whether the element has a child element of that local name and namespace URI.
bool HasChildElement(IXMLDOMElement* parent, const std::string& localName, const std::string& namespaceURI);

}  // namespace node_list_values
