/*
 * Unpacks the dispatch arguments of attachEvent and detachEvent, an event name and a handler
 * object, and forwards them to any Target with matching methods. The dispatch flags are ignored.
 */
#pragma once
#include "platform/com/DispatchArguments.h"
#include "platform/com/DispatchTable.h"

// The by-name attachEvent and detachEvent that elements, the document and
// the window share: ("on" + event name, handler object).
namespace event_target_members {

inline HRESULT HandlerArguments(const DispatchArguments& arguments, BStr& event, IDispatch*& handler)
{
    // A failure reading argument 0 as text is returned unchanged.
    if (HRESULT hr = dispatch_arguments::Text(arguments, 0, event); FAILED(hr)) return hr;
    // A missing second argument or one that is not VT_DISPATCH gives DISP_E_TYPEMISMATCH.
    if (arguments.size() < 2 || arguments[1].type() != VT_DISPATCH) return DISP_E_TYPEMISMATCH;
    handler = arguments[1].asDispatch();
    return S_OK;
}

template <class Target>
HRESULT AttachEvent(Target& target, std::uint16_t, const DispatchArguments& arguments, Variant* result)
{
    BStr event;
    IDispatch* handler = nullptr;
    if (HRESULT hr = HandlerArguments(arguments, event, handler); FAILED(hr)) return hr;
    VARIANT_BOOL attached = VARIANT_FALSE;
    HRESULT hr = target.attachEvent(event, handler, &attached);
    *result = Variant(attached != VARIANT_FALSE);
    return hr;
}

template <class Target>
HRESULT DetachEvent(Target& target, std::uint16_t, const DispatchArguments& arguments, Variant*)
{
    BStr event;
    IDispatch* handler = nullptr;
    if (HRESULT hr = HandlerArguments(arguments, event, handler); FAILED(hr)) return hr;
    return target.detachEvent(event, handler);
}

}  // namespace event_target_members
