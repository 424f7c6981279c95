#include "engine/render/COutputRender.h"

#include "common/ServerObject.h"
#include "engine/controls/IXFormsControl.h"
#include "platform/com/ClassTable.h"

namespace {

struct Registrar {
    Registrar() { class_table::Register(CLSID_OutputRender, {}, &ServerObject<COutputRender>::Create); }
    ~Registrar() { class_table::Unregister(CLSID_OutputRender); }
} registrar;

}  // namespace

HRESULT COutputRender::FireInit()
{
    ComPtr<IHTMLElement> span = RenderValueElement();
    if (ComPtr<IXFormsControl> control = OwningControl(); control && span)
        control->setValueElement(span.get());
    const HRESULT hr = FireRefresh();
    // An output starts after the refresh that bound it, so what it shows
    // reaches an item label's select1 only now.
    AnnounceShownValue();
    return hr;
}

// The control's class tokens show its state; the span shows the text.
HRESULT COutputRender::FireRefresh()
{
    ComPtr<IXFormsControl> control = OwningControl();
    ComPtr<IHTMLElement> span = RenderValueElement();
    if (!control || !span) return S_OK;
    Variant value;
    control->getValue(&value);
    span->put_innerText(value.type() == VT_BSTR ? value.asString() : BStr(""));
    return S_OK;
}

HRESULT COutputRender::FireFocus()
{
    return E_NOTIMPL;
}
