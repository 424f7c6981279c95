/*
 * Holds the state of one engine event. Script and listeners read it through the getters; the
 * dispatcher writes target, current target, phase and info through the IDOMEventObject2 setters.
 * The dispatcher reads back the stopped and default-allowed flags that stopPropagation and
 * preventDefault set. Each getter returns E_POINTER for a null out pointer.
 */
#include "engine/framework/CEventObject.h"

#include "engine/framework/IDOMEventContextInfo.h"

namespace {

HRESULT ReturnFlag(bool value, VARIANT_BOOL* out)
{
    if (!out) return E_POINTER;
    *out = ToVariantBool(value);
    return S_OK;
}

HRESULT ReturnNumber(std::uint32_t value, std::uint32_t* out)
{
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
}

// An interface with a reference added; S_OK with null when there is none.
template <class T>
HRESULT ReturnObject(const ComPtr<T>& object, T** out)
{
    if (!out) return E_POINTER;
    *out = ComPtr<T>(object).detach();
    return S_OK;
}

}  // namespace

const DispatchTable<CEventObject>& CEventObject::Members()
{
    using Self = CEventObject;
    using dispatch::Getter;
    using dispatch::Method;
    static const DispatchTable<Self> table{
        {0x60020000, "type", Getter(&Self::get_type)},
        {0x60020001, "target", Getter(&Self::get_target)},
        {0x60020002, "currentTarget", Getter(&Self::get_currentTarget)},
        {0x60020003, "eventPhase", Getter(&Self::get_eventPhase)},
        {0x60020004, "bubbles", Getter(&Self::get_bubbles)},
        {0x60020005, "cancelable", Getter(&Self::get_cancelable)},
        {0x60020006, "timeStamp", Getter(&Self::get_timeStamp)},
        {0x60020007, "info", Getter(&Self::get_info)},
        {0x60020008, "stopPropagation", Method(&Self::stopPropagation)},
        {0x60020009, "preventDefault", Method(&Self::preventDefault)},
        {0x6002000A, "initEvent", Method(&Self::initEvent)},
    };
    return table;
}

HRESULT CEventObject::get_type(BStr* type)
{
    if (!type) return E_POINTER;
    *type = type_;
    return S_OK;
}

HRESULT CEventObject::get_target(IDispatch** target)
{
    return ReturnObject(target_, target);
}

HRESULT CEventObject::get_currentTarget(IDispatch** target)
{
    return ReturnObject(currentTarget_, target);
}

HRESULT CEventObject::get_eventPhase(std::uint32_t* phase)
{
    return ReturnNumber(phase_, phase);
}

HRESULT CEventObject::get_bubbles(VARIANT_BOOL* bubbles)
{
    return ReturnFlag(bubbles_, bubbles);
}

HRESULT CEventObject::get_cancelable(VARIANT_BOOL* cancelable)
{
    return ReturnFlag(cancelable_, cancelable);
}

// Events carry no time.
HRESULT CEventObject::get_timeStamp(std::uint32_t* timeStamp)
{
    return ReturnNumber(0, timeStamp);
}

HRESULT CEventObject::get_info(IDOMEventContextInfo** info)
{
    return ReturnObject(info_, info);
}

HRESULT CEventObject::stopPropagation()
{
    // Only the dispatcher's check between nodes reads this. DispatchAtNode does not check it
    // inside its loop, so the remaining listeners at the current node still run.
    stopped_ = true;
    return S_OK;
}

HRESULT CEventObject::preventDefault()
{
    // On an event that cannot be cancelled this returns E_FAIL and leaves defaultAllowed_
    // unchanged.
    if (!cancelable_) return E_FAIL;
    defaultAllowed_ = false;
    return S_OK;
}

HRESULT CEventObject::initEvent(const BStr& type, VARIANT_BOOL canBubble, VARIANT_BOOL cancelable)
{
    type_ = type;
    // Any value other than VARIANT_FALSE counts as true, so -1 and 1 both set bubbles_.
    bubbles_ = canBubble != VARIANT_FALSE;
    cancelable_ = cancelable != VARIANT_FALSE;
    // Clearing both flags lets a used event be dispatched again. Target, current target, phase and
    // info are not reset here.
    stopped_ = false;
    defaultAllowed_ = true;
    return S_OK;
}

HRESULT CEventObject::put_target(IDispatch* target)
{
    target_ = ComPtr<IDispatch>(target);
    return S_OK;
}

HRESULT CEventObject::put_currentTarget(IDispatch* target)
{
    currentTarget_ = ComPtr<IDispatch>(target);
    return S_OK;
}

HRESULT CEventObject::put_eventPhase(std::uint32_t phase)
{
    // Stored without a range check; CEventSystem passes capturing, at-target or bubbling.
    phase_ = phase;
    return S_OK;
}

HRESULT CEventObject::get_stopped(VARIANT_BOOL* stopped)
{
    return ReturnFlag(stopped_, stopped);
}

HRESULT CEventObject::get_prevented(VARIANT_BOOL* allowed)
{
    // Despite the name, this reports defaultAllowed_. VARIANT_TRUE means nothing prevented the
    // default, and RunDispatch reads it as "allowed".
    return ReturnFlag(defaultAllowed_, allowed);
}

HRESULT CEventObject::put_info(IDOMEventContextInfo* info)
{
    info_ = ComPtr<IDOMEventContextInfo>(info);
    return S_OK;
}
