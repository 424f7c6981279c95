#pragma once
#include <string>
#include <vector>

#include "platform/com/BStr.h"
#include "platform/com/ComPtr.h"

struct IHTMLElement;

// How the selection renderers find and name the items of their control.
namespace select_render_items {

// Every element inside the control whose behaviour is an item, in document
// order (items of an itemset or of choices included).
std::vector<ComPtr<IHTMLElement>> ItemsOf(IHTMLElement* control);

// The item's first child that is a label; empty without one.
ComPtr<IHTMLElement> LabelOf(IHTMLElement* item);

// The item's id, giving it a unique one of the document first when it has
// none.
BStr EnsureId(IHTMLElement* item);

// The element the document knows by id.
ComPtr<IHTMLElement> ElementById(IHTMLElement* anyElement, const BStr& id);

// Whether the element is an HTML element of that tag name (any case).
bool IsTag(IHTMLElement* element, const std::string& tagName);

}  // namespace select_render_items
