/*
 * Keeps the subscriptions of one event source as cookie and sink pairs in subscription order;
 * cookies come from a counter starting at 1, and sinks() hands out a copy so callers can iterate
 * while sinks unsubscribe.
 */
#include "host/events/CConnectionPoint.h"

#include <algorithm>

HRESULT CConnectionPoint::GetConnectionInterface(IID* iid)
{
    if (!iid) return E_POINTER;
    *iid = outgoing_;
    return S_OK;
}

HRESULT CConnectionPoint::Advise(IUnknown* sink, std::uint32_t* cookie)
{
    if (!sink || !cookie) return E_POINTER;
    // Sinks must offer IDispatch, since events reach them through Invoke; any other sink gets
    // E_NOINTERFACE.
    ComPtr<IDispatch> dispatch = ComPtr<IUnknown>(sink).query<IDispatch>();
    if (!dispatch) return E_NOINTERFACE;
    *cookie = nextCookie_++;
    subscriptions_.push_back({*cookie, std::move(dispatch)});
    return S_OK;
}

HRESULT CConnectionPoint::Unadvise(std::uint32_t cookie)
{
    auto found =
        std::find_if(subscriptions_.begin(), subscriptions_.end(),
                     [cookie](const Subscription& subscription) { return subscription.cookie == cookie; });
    // An unknown cookie, or one already removed, is refused.
    if (found == subscriptions_.end()) return E_INVALIDARG;
    subscriptions_.erase(found);
    return S_OK;
}

std::vector<ComPtr<IDispatch>> CConnectionPoint::sinks() const
{
    std::vector<ComPtr<IDispatch>> sinks;
    for (const Subscription& subscription : subscriptions_) sinks.push_back(subscription.sink);
    return sinks;
}
