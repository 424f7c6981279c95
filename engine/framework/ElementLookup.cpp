/*
 * Finds elements related to a given one, always by way of its document: attribute text, the
 * targets of id references, its XForms ancestors, its model, and elements of the page in the order
 * of its all collection. FindModel combines these. It tries the element itself, then walks up
 * through the XForms elements, where bind and model attributes or an enclosing element's model can
 * settle it. Last, it takes the first model element of the page.
 */
#include "engine/framework/ElementLookup.h"

#include "engine/framework/IXFormsElement.h"
#include "engine/model/IXFormsBind.h"
#include "engine/model/IXFormsModel.h"
#include "platform/browser/IHTMLAttributeCollection.h"
#include "platform/browser/IHTMLDOMAttribute.h"
#include "platform/browser/IHTMLDOMNode.h"
#include "platform/browser/IHTMLDocument2.h"
#include "platform/browser/IHTMLDocument3.h"
#include "platform/browser/IHTMLElementCollection.h"
#include "platform/browser/IHTMLWindow2.h"

namespace element_lookup {

namespace {

// The element's document, as the page's document interface.
ComPtr<IHTMLDocument2> DocumentOf(IHTMLElement* element)
{
    // A null element, or one without a document, yields an empty pointer.
    ComPtr<IDispatch> document;
    if (!element || FAILED(element->get_document(document.put())) || !document) return {};
    return document.query<IHTMLDocument2>();
}

ComPtr<IHTMLElementCollection> AllOfPage(IHTMLElement* element)
{
    ComPtr<IHTMLElementCollection> all;
    // With no document, the collection stays empty, and callers treat the page as having no
    // elements.
    if (ComPtr<IHTMLDocument2> page = DocumentOf(element)) page->get_all(all.put());
    return all;
}

// Step 2 of the walk for an element with a "bind" attribute: a bind's model
// decides; anything else leaves the walk going.
bool ModelOfBind(IHTMLElement* element, const std::string& bindId, ComPtr<IXFormsModel>* model,
                 HRESULT* status)
{
    ComPtr<IHTMLElement> found;
    // An id that matches nothing, or a failed lookup, is not a bind: the walk goes on.
    if (ResolveIdRef(element, bindId, &found) != S_OK) return false;
    ComPtr<IXFormsBind> bind = found.query<IXFormsBind>();
    if (!bind) return false;
    ComPtr<IDispatch> bindModel;
    *status = bind->GetModel(bindModel.put());
    *model = bindModel.query<IXFormsModel>();
    // Returns true even when the bind gave no model; the caller decides from the model and status.
    return true;
}

}  // namespace

std::optional<std::string> GetAttributeValue(IHTMLElement* element, std::string_view name)
{
    // A null element yields nullopt.
    ComPtr<IHTMLDOMNode> node = element ? ComPtr<IHTMLElement>(element).query<IHTMLDOMNode>() : nullptr;
    ComPtr<IDispatch> attributes;
    if (!node || FAILED(node->get_attributes(attributes.put())) || !attributes) return std::nullopt;
    ComPtr<IHTMLAttributeCollection> collection = attributes.query<IHTMLAttributeCollection>();
    ComPtr<IHTMLDOMAttribute> attribute;
    if (!collection || collection->getNamedItem(BStr(name), attribute.put()) != S_OK || !attribute)
        return std::nullopt;
    VARIANT_BOOL specified = VARIANT_FALSE;
    // An attribute the page did not specify yields nothing, even if the browser reports a default
    // value for it.
    if (FAILED(attribute->get_specified(&specified)) || !specified) return std::nullopt;
    Variant value;
    Variant text;
    // A specified attribute whose value cannot be read or turned into text yields "", not nullopt.
    // It counts as present.
    if (FAILED(attribute->get_nodeValue(&value)) || FAILED(value.changeType(VT_BSTR, text)))
        return std::string();
    return text.asString().str();
}

HRESULT ResolveIdRef(IHTMLElement* element, const std::string& id, ComPtr<IHTMLElement>* found)
{
    // Cleared first, so every failing path leaves found empty.
    found->reset();
    ComPtr<IDispatch> document;
    if (!element || FAILED(element->get_document(document.put())) || !document) return E_FAIL;
    ComPtr<IHTMLDocument3> page = document.query<IHTMLDocument3>();
    if (!page) return E_FAIL;
    HRESULT hr = page->getElementById(BStr(id), found->put());
    if (FAILED(hr)) return hr;
    // S_FALSE means the lookup worked but no element has that id.
    return *found ? S_OK : S_FALSE;
}

void WalkXFormsElements(IHTMLElement* start, const std::function<bool(IHTMLElement*)>& visit)
{
    // The walk starts at start itself and ends after the topmost element. A null start visits
    // nothing.
    for (ComPtr<IHTMLElement> element(start); element; element = ParentOf(element.get())) {
        // Elements without an XForms behaviour are passed through but never shown to visit.
        if (!element.query<IXFormsElement>()) continue;
        if (!visit(element.get())) return;
    }
}

HRESULT FindModel(IHTMLElement* element, ComPtr<IXFormsModel>* model)
{
    model->reset();
    *model = ComPtr<IHTMLElement>(element).query<IXFormsModel>();
    // An element that is itself a model is its own model.
    if (*model) return S_OK;
    HRESULT status = S_OK;
    // The enclosing-model shortcut is skipped for the first visited candidate. That candidate is
    // the element itself when it has an XForms behaviour.
    bool first = true;
    WalkXFormsElements(element, [&](IHTMLElement* candidate) {
        *model = ComPtr<IHTMLElement>(candidate).query<IXFormsModel>();
        if (*model) return false;
        // An enclosing XForms element found its model by these same rules
        // from where it stands: it serves for what it holds, without a
        // search of the whole page (which costs the page's size for every
        // element generated inside a repeat).
        if (!std::exchange(first, false) && !GetAttributeValue(candidate, "bind") &&
            !GetAttributeValue(candidate, "model")) {
            ComPtr<IDispatch> enclosing;
            if (ComPtr<IXFormsElement> xforms = ComPtr<IHTMLElement>(candidate).query<IXFormsElement>();
                xforms && SUCCEEDED(xforms->GetModel(enclosing.put())) && enclosing) {
                *model = enclosing.query<IXFormsModel>();
                if (*model) return false;
            }
        }
        if (std::optional<std::string> bindId = GetAttributeValue(candidate, "bind")) {
            // The walk stops once the bind yields a model or a failing status. It goes on only
            // when the bind gave no model and GetModel succeeded.
            if (ModelOfBind(candidate, *bindId, model, &status)) return !*model && SUCCEEDED(status);
            // A bind reference that resolves to no bind is passed over. The walk goes up, and this
            // element's model attribute is not consulted.
            return true;
        }
        if (std::optional<std::string> modelId = GetAttributeValue(candidate, "model")) {
            ComPtr<IHTMLElement> found;
            // The result is ignored: found stays empty when the id names nothing.
            ResolveIdRef(candidate, *modelId, &found);
            *model = found.query<IXFormsModel>();
            // A model attribute always ends the walk. For example, model="m1" naming a non-model
            // sets E_FAIL, and the page search below still supplies a model if the page has one.
            if (!*model) status = E_FAIL;
            return false;
        }
        return true;
    });
    // A model found on the way up returns the status gathered during the walk, S_OK unless a
    // bind's GetModel failed.
    if (*model) return status;
    // No model on the way up: the page's first one serves.
    *model = FindElementOfPage(element, [](IHTMLElement* candidate) {
                 return static_cast<bool>(ComPtr<IHTMLElement>(candidate).query<IXFormsModel>());
             }).query<IXFormsModel>();
    // There is no model on the way up and none on the page.
    if (!*model) return E_FAIL;
    return status;
}

void ForEachElementOfPage(IHTMLElement* anyElement, const std::function<void(IHTMLElement*)>& visit)
{
    FindElementOfPage(anyElement, [&visit](IHTMLElement* element) {
        visit(element);
        // Because the matcher always returns false, the search never stops early and visits the
        // whole collection.
        return false;
    });
}

ComPtr<IHTMLElement> FindElementOfPage(IHTMLElement* anyElement,
                                       const std::function<bool(IHTMLElement*)>& matches)
{
    ComPtr<IHTMLElementCollection> all = AllOfPage(anyElement);
    std::int32_t length = 0;
    // No collection, or an unreadable length, means no elements.
    if (!all || FAILED(all->get_length(&length))) return {};
    for (std::int32_t index = 0; index < length; ++index) {
        ComPtr<IDispatch> item;
        // Items that cannot be fetched or are not elements are skipped; the loop does not stop for
        // them.
        if (FAILED(all->item(Variant(index), item.put())) || !item) continue;
        ComPtr<IHTMLElement> element = item.query<IHTMLElement>();
        if (element && matches(element.get())) return element;
    }
    return {};
}

ComPtr<IHTMLWindow2> WindowOf(IHTMLElement* element)
{
    ComPtr<IHTMLWindow2> window;
    // The window stays empty when the element has no document.
    if (ComPtr<IHTMLDocument2> page = DocumentOf(element)) page->get_parentWindow(window.put());
    return window;
}

std::string PageUrlOf(IHTMLElement* element)
{
    BStr url;
    if (ComPtr<IHTMLDocument2> page = DocumentOf(element)) page->get_URL(&url);
    // With no document, url is never set and converts to "".
    return url.str();
}

ComPtr<IHTMLElement> ParentOf(IHTMLElement* element)
{
    ComPtr<IHTMLElement> parent;
    // element must not be null. A failed call leaves parent empty, which ends the walks above.
    element->get_parentElement(parent.put());
    return parent;
}

}  // namespace element_lookup
