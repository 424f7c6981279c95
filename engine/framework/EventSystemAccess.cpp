#include "engine/framework/EventSystemAccess.h"

#include "common/ServerObject.h"
#include "engine/framework/CEventContextInfo.h"
#include "engine/framework/CEventSystem.h"
#include "engine/framework/ElementLookup.h"
#include "engine/framework/EventSystemRegistry.h"
#include "engine/framework/EventTable.h"
#include "engine/framework/IDOMEventObject.h"
#include "engine/framework/IDOMEventObject2.h"
#include "engine/framework/IDOMEventTarget.h"
#include "engine/framework/IXFormsElement.h"
#include "platform/browser/IHTMLElement.h"
#include "platform/browser/IHTMLWindow2.h"
#include "platform/com/ErrorInfo.h"

namespace {

HRESULT SystemOf(IHTMLElement* element, ComPtr<CEventSystem>& system)
{
    if (!element) return E_POINTER;
    ComPtr<IHTMLWindow2> window = element_lookup::WindowOf(element);
    if (!window) return error_info::Fail(E_FAIL, "The element is in no window");
    return EventSystemRegistry::FindOrCreate(window.get(), system);
}

// An event of the table's flags, with the information given.
HRESULT InitializeEvent(IDOMEventObject* event, const BStr& name, const EventFlags& flags,
                        IDOMEventContextInfo* info)
{
    HRESULT hr = event->initEvent(name, flags.bubbles, flags.cancelable);
    if (SUCCEEDED(hr) && info) ComPtr<IDOMEventObject>(event).query<IDOMEventObject2>()->put_info(info);
    return hr;
}

// The engine's own elements may be named by their behaviour: it makes the
// event in its window and dispatches it at its HTML element.
HRESULT DispatchAtBehavior(IUnknown* target, const BStr& name, const EventFlags& flags,
                           IDOMEventContextInfo* info)
{
    ComPtr<IXFormsElement> behavior = ComPtr<IUnknown>(target).query<IXFormsElement>();
    if (!behavior) return error_info::Fail(E_INVALIDARG, "Events are raised at elements of the page");
    ComPtr<IDOMEventObject> event;
    if (HRESULT hr = behavior->createEvent(name, event.put()); FAILED(hr) || !event)
        return FAILED(hr) ? hr : E_FAIL;
    if (HRESULT hr = InitializeEvent(event.get(), name, flags, info); FAILED(hr)) return hr;
    VARIANT_BOOL defaultAllowed = VARIANT_TRUE;
    return behavior->dispatchEvent(event.get(), &defaultAllowed);
}

}  // namespace

HRESULT GetEventSystem(IHTMLElement* element, CEventSystem** system)
{
    if (!system) return E_POINTER;
    *system = nullptr;
    ComPtr<CEventSystem> found;
    if (HRESULT hr = SystemOf(element, found); FAILED(hr)) return hr;
    *system = found.detach();
    return S_OK;
}

HRESULT DispatchXFormsEvent(IUnknown* target, const BStr& name, IDOMEventContextInfo* info)
{
    // 1. Only the names of the table are raised.
    const EventFlags* flags = EventTable::find(name.view());
    if (!flags) return S_FALSE;
    ComPtr<IHTMLElement> element = ComPtr<IUnknown>(target).query<IHTMLElement>();
    if (!element) return DispatchAtBehavior(target, name, *flags, info);

    // 2. and 3. The event, with the table's flags and the information given.
    ComPtr<CEventSystem> system;
    if (HRESULT hr = SystemOf(element.get(), system); FAILED(hr)) return hr;
    ComPtr<IDOMEventObject> event;
    if (HRESULT hr = system->CreateEvent(name, event.put()); FAILED(hr)) return hr;
    if (HRESULT hr = InitializeEvent(event.get(), name, *flags, info); FAILED(hr)) return hr;

    // 4. and 5. The element's behaviour dispatches it and runs its default
    // action; a plain element has it dispatched with none.
    VARIANT_BOOL defaultAllowed = VARIANT_TRUE;
    if (ComPtr<IDOMEventTarget> behavior = element.query<IDOMEventTarget>())
        return behavior->dispatchEvent(event.get(), &defaultAllowed);
    return system->RunDispatch(element.get(), event.get(), &defaultAllowed);
}

HRESULT CreateContextInfo(IHTMLElement* element, IDOMEventContextInfo** info)
{
    if (!info) return E_POINTER;
    *info = nullptr;
    ComPtr<CEventSystem> system;
    if (HRESULT hr = SystemOf(element, system); FAILED(hr)) return hr;
    *info =
        ComPtr<IDOMEventContextInfo>(MakeObject<ServerObject<CEventContextInfo>>(system->ScratchDocument()))
            .detach();
    return S_OK;
}
