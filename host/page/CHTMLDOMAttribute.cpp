/*
 * One attribute, seen through its element wrapper and a stored name. The value is read and written
 * through the element's getAttribute and setAttribute on every call, never held here. The dispatch
 * table exposes nodeName and name as one getter, and nodeValue and value as one property.
 */
#include "host/page/CHTMLDOMAttribute.h"

#include "host/page/CHTMLElement.h"

CHTMLDOMAttribute::CHTMLDOMAttribute(ComPtr<CHTMLElement> element, std::string name)
    : element_(std::move(element)), name_(std::move(name))
{
}

const DispatchTable<CHTMLDOMAttribute>& CHTMLDOMAttribute::Members()
{
    using Self = CHTMLDOMAttribute;
    using dispatch::Getter;
    using dispatch::Property;
    static const DispatchTable<Self> table{
        {1, "nodeName", Getter(&Self::get_nodeName)},
        {2, "name", Getter(&Self::get_nodeName)},
        {3, "nodeValue", Property(&Self::get_nodeValue, &Self::put_nodeValue)},
        {4, "value", Property(&Self::get_nodeValue, &Self::put_nodeValue)},
        {5, "specified", Getter(&Self::get_specified)},
    };
    return table;
}

HRESULT CHTMLDOMAttribute::get_nodeName(BStr* name)
{
    if (!name) return E_POINTER;
    *name = BStr(name_);
    return S_OK;
}

HRESULT CHTMLDOMAttribute::get_nodeValue(Variant* value)
{
    // The zero is the flags argument, which CHTMLElement::getAttribute ignores. A missing
    // attribute comes back as a null variant.
    return element_->getAttribute(BStr(name_), 0, value);
}

HRESULT CHTMLDOMAttribute::put_nodeValue(const Variant& value)
{
    return element_->setAttribute(BStr(name_), value, 0);
}

HRESULT CHTMLDOMAttribute::get_specified(VARIANT_BOOL* specified)
{
    if (!specified) return E_POINTER;
    Variant value;
    // An attribute counts as specified only while the element still has it. The element reports a
    // missing one as VT_NULL, so a removed attribute gives false with S_OK.
    HRESULT hr = element_->getAttribute(BStr(name_), 0, &value);
    *specified = ToVariantBool(SUCCEEDED(hr) && value.type() != VT_NULL);
    return hr;
}
