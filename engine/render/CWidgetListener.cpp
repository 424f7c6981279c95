#include "engine/render/CWidgetListener.h"

#include "engine/render/CControlRender.h"
#include "platform/browser/IHTMLElement.h"
#include "platform/browser/IHTMLEventObj.h"

HRESULT CWidgetListener::Connect(IUnknown* widget)
{
    return subscription_.connect(widget, static_cast<IDispatch*>(this));
}

void CWidgetListener::Disconnect()
{
    subscription_.disconnect();
    renderer_ = nullptr;
}

HRESULT CWidgetListener::GetIDsOfNames(const std::string&, DISPID* id)
{
    if (!id) return E_POINTER;
    *id = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
}

// Every event of the widget arrives here with the browser's event object.
HRESULT CWidgetListener::Invoke(DISPID, std::uint16_t, const DispatchArguments& arguments, Variant* result)
{
    if (!renderer_ || arguments.empty() || arguments[0].type() != VT_DISPATCH) return S_OK;
    ComPtr<IHTMLEventObj> event = ComPtr<IDispatch>(arguments[0].asDispatch()).query<IHTMLEventObj>();
    BStr type;
    if (!event || FAILED(event->get_type(&type))) return S_OK;
    ComPtr<CWidgetListener> keep(this);
    ComPtr<IHTMLElement> source;
    event->get_srcElement(source.put());
    const bool proceed = renderer_->OnWidgetEventAt(type.str(), source.get());
    if (result) *result = Variant(proceed);
    return S_OK;
}
