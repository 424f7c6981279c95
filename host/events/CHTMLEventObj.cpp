#include "events/CHTMLEventObj.h"

#include "platform/browser/IHTMLElement.h"

namespace {

using Arguments = DispatchArguments;

HRESULT ReturnElement(const ComPtr<IHTMLElement>& element, IHTMLElement** out)
{
    if (!out) return E_POINTER;
    *out = ComPtr<IHTMLElement>(element).detach();
    return *out ? S_OK : S_FALSE;
}

Variant ElementVariant(const ComPtr<IHTMLElement>& element)
{
    return element ? Variant(ComPtr<IDispatch>(element)) : Variant::Null();
}

HRESULT ReturnBool(bool value, VARIANT_BOOL* out)
{
    if (!out) return E_POINTER;
    *out = ToVariantBool(value);
    return S_OK;
}

}  // namespace

const DispatchTable<CHTMLEventObj>& CHTMLEventObj::Members()
{
    using Self = CHTMLEventObj;
    auto element = [](ComPtr<IHTMLElement> Self::*field) {
        return [field](Self& self, std::uint16_t, const Arguments&, Variant* result) {
            *result = ElementVariant(self.*field);
            return S_OK;
        };
    };
    auto flag = [](bool Self::*field) {
        return [field](Self& self, std::uint16_t, const Arguments&, Variant* result) {
            *result = Variant(self.*field);
            return S_OK;
        };
    };
    static const DispatchTable<Self> table{
        {1, "type",
         [](Self& self, std::uint16_t, const Arguments&, Variant* result) {
             *result = Variant(self.type_);
             return S_OK;
         }},
        {2, "srcElement", element(&Self::sourceElement_)},
        {3, "toElement", element(&Self::toElement_)},
        {4, "fromElement", element(&Self::fromElement_)},
        {5, "keyCode",
         [](Self& self, std::uint16_t flags, const Arguments& arguments, Variant* result) {
             if ((flags & DISPATCH_PROPERTYPUT) && !arguments.empty()) {
                 Variant code;
                 HRESULT hr = arguments[0].changeType(VT_I4, code);
                 if (FAILED(hr)) return hr;
                 self.keyCode_ = code.asInt();
                 return S_OK;
             }
             *result = Variant(self.keyCode_);
             return S_OK;
         }},
        {6, "shiftKey", flag(&Self::shiftKey_)},
        {7, "ctrlKey", flag(&Self::ctrlKey_)},
        {8, "altKey", flag(&Self::altKey_)},
        {9, "cancelBubble",
         [](Self& self, std::uint16_t flags, const Arguments& arguments, Variant* result) {
             if ((flags & DISPATCH_PROPERTYPUT) && !arguments.empty()) {
                 Variant cancel;
                 HRESULT hr = arguments[0].changeType(VT_BOOL, cancel);
                 if (FAILED(hr)) return hr;
                 self.cancelBubble_ = cancel.asBool();
                 return S_OK;
             }
             *result = Variant(self.cancelBubble_);
             return S_OK;
         }},
        {10, "returnValue",
         [](Self& self, std::uint16_t flags, const Arguments& arguments, Variant* result) {
             if ((flags & DISPATCH_PROPERTYPUT) && !arguments.empty())
                 return self.put_returnValue(arguments[0]);
             return self.get_returnValue(result);
         }},
    };
    return table;
}

HRESULT CHTMLEventObj::get_type(BStr* type)
{
    if (!type) return E_POINTER;
    *type = BStr(type_);
    return S_OK;
}

HRESULT CHTMLEventObj::get_srcElement(IHTMLElement** element)
{
    return ReturnElement(sourceElement_, element);
}
HRESULT CHTMLEventObj::get_toElement(IHTMLElement** element)
{
    return ReturnElement(toElement_, element);
}
HRESULT CHTMLEventObj::get_fromElement(IHTMLElement** element)
{
    return ReturnElement(fromElement_, element);
}

HRESULT CHTMLEventObj::get_keyCode(std::int32_t* code)
{
    if (!code) return E_POINTER;
    *code = keyCode_;
    return S_OK;
}

HRESULT CHTMLEventObj::put_keyCode(std::int32_t code)
{
    keyCode_ = code;
    return S_OK;
}

HRESULT CHTMLEventObj::get_shiftKey(VARIANT_BOOL* down)
{
    return ReturnBool(shiftKey_, down);
}
HRESULT CHTMLEventObj::get_ctrlKey(VARIANT_BOOL* down)
{
    return ReturnBool(ctrlKey_, down);
}
HRESULT CHTMLEventObj::get_altKey(VARIANT_BOOL* down)
{
    return ReturnBool(altKey_, down);
}
HRESULT CHTMLEventObj::get_cancelBubble(VARIANT_BOOL* cancel)
{
    return ReturnBool(cancelBubble_, cancel);
}

HRESULT CHTMLEventObj::put_cancelBubble(VARIANT_BOOL cancel)
{
    cancelBubble_ = cancel != VARIANT_FALSE;
    return S_OK;
}

HRESULT CHTMLEventObj::get_returnValue(Variant* value)
{
    if (!value) return E_POINTER;
    *value = returnValue_;
    return S_OK;
}

HRESULT CHTMLEventObj::put_returnValue(const Variant& value)
{
    returnValue_ = value;
    return S_OK;
}

void CHTMLEventObj::setModifiers(bool shift, bool ctrl, bool alt)
{
    shiftKey_ = shift;
    ctrlKey_ = ctrl;
    altKey_ = alt;
}

bool CHTMLEventObj::isCancelled() const
{
    if (returnValue_.isEmpty() || returnValue_.type() == VT_NULL) return false;
    Variant asBool;
    return SUCCEEDED(returnValue_.changeType(VT_BOOL, asBool)) && !asBool.asBool();
}

void CHTMLEventObj::copyFrom(const CHTMLEventObj& model)
{
    type_ = model.type_;
    sourceElement_ = model.sourceElement_;
    toElement_ = model.toElement_;
    fromElement_ = model.fromElement_;
    keyCode_ = model.keyCode_;
    setModifiers(model.shiftKey_, model.ctrlKey_, model.altKey_);
    cancelBubble_ = model.cancelBubble_;
    returnValue_ = model.returnValue_;
}
