#include "engine/framework/EventSourceSubscription.h"

#include "platform/com/IDispatch.h"

// The default event source of a page object is found under IDispatch, as
// sinks of any of its outgoing interfaces are called by name.
HRESULT EventSourceSubscription::connect(IUnknown* source, IUnknown* sink)
{
    disconnect();
    ComPtr<IConnectionPointContainer> container = ComPtr<IUnknown>(source).query<IConnectionPointContainer>();
    if (!container) return E_NOINTERFACE;
    ComPtr<IConnectionPoint> point;
    if (HRESULT hr = container->FindConnectionPoint(IDispatch::iid, point.put()); FAILED(hr)) return hr;
    if (!point) return E_FAIL;
    std::uint32_t cookie = kNoConnection;
    if (HRESULT hr = point->Advise(sink, &cookie); FAILED(hr)) return hr;
    point_ = std::move(point);
    cookie_ = cookie;
    return S_OK;
}

void EventSourceSubscription::disconnect()
{
    ComPtr<IConnectionPoint> point = std::move(point_);
    point_.reset();
    if (point) point->Unadvise(cookie_);
    cookie_ = kNoConnection;
}
