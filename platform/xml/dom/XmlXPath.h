#pragma once
#include <libxml/tree.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/xml/dom/IXMLDOMNode.h"

// XPath 1.0 selection over the libxml2 tree for selectNodes and
// selectSingleNode.
namespace xml_xpath {

// Prefix and namespace URI pairs.
using NamespaceBindings = std::vector<std::pair<std::string, std::string>>;

// Reads a "SelectionNamespaces" value: `xmlns:a='uri' xmlns:b="uri2"`, white
// space between declarations. A default declaration (`xmlns='uri'`) is
// accepted and has no effect, XPath 1.0 having no default namespace.
// False when the text is not such a list.
bool ParseSelectionNamespaces(std::string_view text, NamespaceBindings& bindings);

// The nodes the expression selects from `context`, in document order. An
// expression that does not compile or does not give nodes fails with error
// information.
HRESULT Select(xmlNodePtr context, const std::string& expression, const NamespaceBindings& bindings,
               std::vector<ComPtr<IXMLDOMNode>>& nodes);

}  // namespace xml_xpath
