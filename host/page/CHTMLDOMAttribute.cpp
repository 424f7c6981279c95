#include "page/CHTMLDOMAttribute.h"

#include "page/CHTMLElement.h"

CHTMLDOMAttribute::CHTMLDOMAttribute(ComPtr<CHTMLElement> element, std::string name)
    : element_(std::move(element)), name_(std::move(name))
{
}

const DispatchTable<CHTMLDOMAttribute>& CHTMLDOMAttribute::Members()
{
    using Self = CHTMLDOMAttribute;
    static const DispatchTable<Self> table{
        {1, "nodeName",
         [](Self& self, std::uint16_t, const DispatchArguments&, Variant* result) {
             *result = Variant(self.name_);
             return S_OK;
         }},
        {2, "name",
         [](Self& self, std::uint16_t, const DispatchArguments&, Variant* result) {
             *result = Variant(self.name_);
             return S_OK;
         }},
        {3, "nodeValue",
         [](Self& self, std::uint16_t flags, const DispatchArguments& arguments, Variant* result) {
             if ((flags & DISPATCH_PROPERTYPUT) && !arguments.empty())
                 return self.put_nodeValue(arguments[0]);
             return self.get_nodeValue(result);
         }},
        {4, "value",
         [](Self& self, std::uint16_t flags, const DispatchArguments& arguments, Variant* result) {
             if ((flags & DISPATCH_PROPERTYPUT) && !arguments.empty())
                 return self.put_nodeValue(arguments[0]);
             return self.get_nodeValue(result);
         }},
        {5, "specified",
         [](Self& self, std::uint16_t, const DispatchArguments&, Variant* result) {
             VARIANT_BOOL specified = VARIANT_FALSE;
             HRESULT hr = self.get_specified(&specified);
             *result = Variant(specified != VARIANT_FALSE);
             return hr;
         }},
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
    HRESULT hr = element_->getAttribute(BStr(name_), 0, &value);
    *specified = ToVariantBool(SUCCEEDED(hr) && value.type() != VT_NULL);
    return hr;
}
