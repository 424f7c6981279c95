/*
 * Holds the state of one event and exposes it to script through a dispatch table of member ids and
 * accessors. The dispatcher fills it through the setters. Handlers read it and may write keyCode,
 * cancelBubble and returnValue, which isCancelled and cancelBubble then report back. copyFrom
 * carries every field of a model object across.
 */
#include "host/events/CHTMLEventObj.h"

#include "platform/browser/IHTMLElement.h"

namespace {

HRESULT ReturnElement(const ComPtr<IHTMLElement>& element, IHTMLElement** out)
{
    // Hands out a detached copy, so the caller holds its own reference; a missing element gives
    // S_FALSE with *out null.
    if (!out) return E_POINTER;
    *out = ComPtr<IHTMLElement>(element).detach();
    return *out ? S_OK : S_FALSE;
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
    using dispatch::Getter;
    using dispatch::Property;
    // Ids 1 to 10 are fixed per member; only keyCode, cancelBubble and returnValue have setters,
    // so script can only read the rest.
    static const DispatchTable<Self> table{
        {1, "type", Getter(&Self::get_type)},
        {2, "srcElement", Getter(&Self::get_srcElement)},
        {3, "toElement", Getter(&Self::get_toElement)},
        {4, "fromElement", Getter(&Self::get_fromElement)},
        {5, "keyCode", Property(&Self::get_keyCode, &Self::put_keyCode)},
        {6, "shiftKey", Getter(&Self::get_shiftKey)},
        {7, "ctrlKey", Getter(&Self::get_ctrlKey)},
        {8, "altKey", Getter(&Self::get_altKey)},
        {9, "cancelBubble", Property(&Self::get_cancelBubble, &Self::put_cancelBubble)},
        {10, "returnValue", Property(&Self::get_returnValue, &Self::put_returnValue)},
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
    // Any VARIANT_BOOL other than VARIANT_FALSE counts as true.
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
    // An unset or null returnValue never cancels.
    if (returnValue_.isEmpty() || returnValue_.type() == VT_NULL) return false;
    Variant asBool;
    // Otherwise the value is converted to a boolean: a value that converts to false cancels, and
    // one that cannot be converted does not.
    return SUCCEEDED(returnValue_.changeType(VT_BOOL, asBool)) && !asBool.asBool();
}

void CHTMLEventObj::copyFrom(const CHTMLEventObj& model)
{
    type_ = model.type_;
    sourceElement_ = model.sourceElement_;
    toElement_ = model.toElement_;
    fromElement_ = model.fromElement_;
    keyCode_ = model.keyCode_;
    // Every field is copied, cancelBubble and returnValue included, so a model that was marked
    // cancelled yields an event that starts out cancelled.
    setModifiers(model.shiftKey_, model.ctrlKey_, model.altKey_);
    cancelBubble_ = model.cancelBubble_;
    returnValue_ = model.returnValue_;
}
