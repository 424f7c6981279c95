#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/browser/IHTMLElement.h"

// The namespace declarations of the page in scope at an element: its own
// "xmlns" and "xmlns:" attributes, then its ancestors', the nearest
// declaration of a prefix winning.
namespace namespace_scope {

// The URI the prefix is declared with at the element; nothing when none.
std::optional<std::string> Declared(IHTMLElement* element, const std::string& prefix);

// Every declaration in scope, as (attribute name, URI), nearest first, each
// prefix once.
std::vector<std::pair<std::string, std::string>> AllInScope(IHTMLElement* element);

}  // namespace namespace_scope
