#pragma once
#include <cstdint>

#include "platform/com/ComPtr.h"
#include "platform/com/IConnectionPoint.h"

// A sink's subscription to the default event source of a page object (an
// element or a window) through the connection-point protocol.
class EventSourceSubscription {
public:
    EventSourceSubscription() = default;
    EventSourceSubscription(const EventSourceSubscription&) = delete;
    EventSourceSubscription& operator=(const EventSourceSubscription&) = delete;
    ~EventSourceSubscription() { disconnect(); }

    // Subscribes sink to source's default events; fails when source has none.
    HRESULT connect(IUnknown* source, IUnknown* sink);
    void disconnect();
    bool isConnected() const { return static_cast<bool>(point_); }

private:
    ComPtr<IConnectionPoint> point_;
    std::uint32_t cookie_ = kNoConnection;
};
