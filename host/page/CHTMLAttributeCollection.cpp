/*
 * Script's view of one element's attribute list, read through the element's wrapper on each call,
 * so length and order follow the element as it changes. item takes an index or a name; a name goes
 * through getNamedItem. Each attribute handed out is a new CHTMLDOMAttribute that holds the
 * element wrapper and the attribute's name. Every call fails once the wrapper no longer has an
 * element.
 */
#include "host/page/CHTMLAttributeCollection.h"

#include "host/dom/DomElement.h"
#include "host/page/CHTMLDOMAttribute.h"
#include "host/page/CHTMLElement.h"
#include "platform/com/ErrorInfo.h"

const DispatchTable<CHTMLAttributeCollection>& CHTMLAttributeCollection::Members()
{
    using Self = CHTMLAttributeCollection;
    static const DispatchTable<Self> table{
        {DISPID_VALUE, "item", dispatch::Method(&Self::item, {Variant()})},
        {1, "length", dispatch::Getter(&Self::get_length)},
        {2, "getNamedItem", dispatch::Method(&Self::getNamedItem)},
    };
    return table;
}

// The count is taken from the element at the time of the call, never cached.
HRESULT CHTMLAttributeCollection::get_length(std::int32_t* length)
{
    if (!length) return E_POINTER;
    DomElement* element = element_->element();
    if (!element) return error_info::Fail(E_UNEXPECTED, "the page of this node is gone");
    *length = static_cast<std::int32_t>(element->attributes().size());
    return S_OK;
}

// Out of range, the call gives S_FALSE and leaves the result null. For example, index 2 on an
// element with two attributes gives S_FALSE.
HRESULT CHTMLAttributeCollection::item(const Variant& index, IDispatch** attribute)
{
    if (!attribute) return E_POINTER;
    *attribute = nullptr;
    DomElement* element = element_->element();
    if (!element) return error_info::Fail(E_UNEXPECTED, "the page of this node is gone");
    // A string index is a name lookup, so item("id") and getNamedItem("id") return the same thing.
    if (index.type() == VT_BSTR) {
        ComPtr<IHTMLDOMAttribute> named;
        HRESULT hr = getNamedItem(index.asString(), named.put());
        *attribute = ComPtr<IDispatch>(named).detach();
        return hr;
    }
    // Any other variant type is converted to a 32-bit integer. A failed conversion returns its own
    // error with no attribute.
    Variant number;
    if (HRESULT hr = index.changeType(VT_I4, number); FAILED(hr)) return hr;
    const auto& attributes = element->attributes();
    // Negative numbers are rejected before the cast to size_t, where they would wrap to huge
    // values.
    if (number.asInt() < 0 || static_cast<std::size_t>(number.asInt()) >= attributes.size()) return S_FALSE;
    const std::string& name = attributes[static_cast<std::size_t>(number.asInt())].name;
    *attribute = ComPtr<IDispatch>(MakeObject<CHTMLDOMAttribute>(element_, name)).detach();
    return S_OK;
}

// The name is matched by the element's own findAttribute rules. The object returned carries the
// name as the page spelled it, taken from the matching entry.
HRESULT CHTMLAttributeCollection::getNamedItem(const BStr& name, IHTMLDOMAttribute** attribute)
{
    if (!attribute) return E_POINTER;
    *attribute = nullptr;
    DomElement* element = element_->element();
    if (!element) return error_info::Fail(E_UNEXPECTED, "the page of this node is gone");
    // Each entry is compared by the address of its value with what findAttribute returned, so the
    // entry found is exactly the one the element itself would read. No match gives S_FALSE with a
    // null result.
    for (const DomAttribute& candidate : element->attributes()) {
        if (element->findAttribute(name.str()) != &candidate.value) continue;
        *attribute =
            ComPtr<IHTMLDOMAttribute>(MakeObject<CHTMLDOMAttribute>(element_, candidate.name)).detach();
        return S_OK;
    }
    return S_FALSE;
}
