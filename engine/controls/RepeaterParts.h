#pragma once
#include <string>

#include "platform/com/ComPtr.h"

struct IHTMLElement;
struct IXFormsEvaluationContext;
struct IXFormsModel;
struct IXMLDOMNodeList;

// What the repeaters (repeat, itemset) share besides their render pass:
// taking the prototype from their content and evaluating their node-set.
namespace repeater_parts {

// At content ready: the element's content as the prototype. The element
// gets the document's unique id when it has none, and empties itself unless
// it lies inside the markup of another repeater that has not taken its
// prototype yet (then it is part of that prototype and keeps its content).
std::string TakePrototype(IHTMLElement* element);

// The node-set of "bind" (the bind's nodes; a bind id that names no bind is
// a binding exception) or of "nodeset" (compiled once into `compiled`,
// evaluated in the parent's context under the element's UI binding, so the
// model refreshes the element when what it read changes). False when the
// element has neither attribute or the node-set cannot be had.
bool EvaluateNodeset(IXFormsEvaluationContext* repeater, IHTMLElement* element, IXFormsModel* model,
                     ComPtr<IUnknown>& compiled, ComPtr<IXMLDOMNodeList>* list);

}  // namespace repeater_parts
