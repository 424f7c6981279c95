#pragma once
#include <cstdint>
#include <vector>

#include "platform/com/ComObject.h"
#include "platform/com/IConnectionPoint.h"
#include "platform/com/IDispatch.h"

// The default event source of an element or window: the sinks subscribed to
// it, each called by name with the event's member id.
class CConnectionPoint final : public ComObject<IConnectionPoint> {
public:
    explicit CConnectionPoint(const IID& outgoing) : outgoing_(outgoing) {}

    HRESULT GetConnectionInterface(IID* iid) override;
    HRESULT Advise(IUnknown* sink, std::uint32_t* cookie) override;
    HRESULT Unadvise(std::uint32_t cookie) override;

    // The sinks at this moment; a sink may unsubscribe while it is called.
    std::vector<ComPtr<IDispatch>> sinks() const;

private:
    struct Subscription {
        std::uint32_t cookie;
        ComPtr<IDispatch> sink;
    };

    IID outgoing_;
    std::vector<Subscription> subscriptions_;
    std::uint32_t nextCookie_ = 1;
};
