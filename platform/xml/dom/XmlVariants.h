#pragma once
#include <string>

#include "platform/com/Variant.h"
#include "platform/xml/dom/IXMLDOMNode.h"

// Variant arguments of the DOM members.
namespace xml_variant {

// Any value as attribute or node text: null and empty give "", numbers and
// booleans their text, objects their default member.
HRESULT ToText(const Variant& value, std::string& text);

// The node a Variant holds (VT_DISPATCH / VT_UNKNOWN); null for an empty
// value. Fails for values that are neither.
HRESULT ToNode(const Variant& value, ComPtr<IXMLDOMNode>& node);

// A node as a by-name call result: the object, or a null object.
Variant FromNode(const ComPtr<IXMLDOMNode>& node);

}  // namespace xml_variant
