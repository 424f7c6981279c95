/*
 * Turns a widget event into a call to the renderer's OnWidgetEventAt with the event type and
 * source element.
 */
#include "engine/render/CWidgetListener.h"

#include "engine/render/CControlRender.h"
#include "platform/browser/IHTMLElement.h"

// Every event of the widget arrives here with the browser's event object.
HRESULT CWidgetListener::Invoke(DISPID, std::uint16_t, const DispatchArguments& arguments, Variant* result)
{
    // Once the owner is gone, or when no event type can be read, the result is left untouched.
    if (!owner()) return S_OK;
    ComPtr<IHTMLEventObj> event = EventOf(arguments);
    BStr type;
    if (!event || FAILED(event->get_type(&type))) return S_OK;
    ComPtr<CWidgetListener> keep(this);
    ComPtr<IHTMLElement> source;
    event->get_srcElement(source.put());
    const bool proceed = owner()->OnWidgetEventAt(type.str(), source.get());
    if (result) *result = Variant(proceed);
    return S_OK;
}
