#pragma once
#include <string>

#include "platform/com/IDispatch.h"
#include "platform/xml/dom/IXMLDOMNode.h"

// By-name access to nodes and documents for page script: one member table
// shared by every node kind; a member the node does not have (documentElement
// on an element, getAttribute on text) is not found.
namespace xml_node_dispatch {

HRESULT IdOfName(const std::string& name, DISPID* id);
HRESULT Invoke(IXMLDOMNode& node, DISPID id, std::uint16_t flags, const DispatchArguments& arguments,
               Variant* result);

}  // namespace xml_node_dispatch
