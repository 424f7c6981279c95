#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/browser/IHTMLElement.h"
#include "platform/com/ComPtr.h"

struct IHTMLWindow2;
struct IXFormsModel;

// How an XForms element finds the others: its attributes, the elements its
// IDREFs name, the XForms elements above it and its model.
namespace element_lookup {

// The attribute's text when the page specified it; nothing otherwise.
std::optional<std::string> GetAttributeValue(IHTMLElement* element, std::string_view name);

// The element of the page with that id; S_FALSE and empty when none has it.
HRESULT ResolveIdRef(IHTMLElement* element, const std::string& id, ComPtr<IHTMLElement>* found);

// Calls visit with the element and then each ancestor that has an XForms
// behaviour, nearest first, until visit returns false.
void WalkXFormsElements(IHTMLElement* start, const std::function<bool(IHTMLElement*)>& visit);

// The element's model as its "bind" and "model" attributes and its
// ancestors decide, else the first model of the page. A failure with a
// model means an unusable "model" reference and a model to fall back on.
HRESULT FindModel(IHTMLElement* element, ComPtr<IXFormsModel>* model);

// Every element of the page in document order (its all collection).
void ForEachElementOfPage(IHTMLElement* anyElement, const std::function<void(IHTMLElement*)>& visit);

// The first element of the page, in document order, for which `matches`
// says true; empty when none does.
ComPtr<IHTMLElement> FindElementOfPage(IHTMLElement* anyElement,
                                       const std::function<bool(IHTMLElement*)>& matches);

// The page's window, through the element's document.
ComPtr<IHTMLWindow2> WindowOf(IHTMLElement* element);

// The URL of the element's page ("" when it has none).
std::string PageUrlOf(IHTMLElement* element);

// The element's parent element; empty at the top.
ComPtr<IHTMLElement> ParentOf(IHTMLElement* element);

}  // namespace element_lookup
