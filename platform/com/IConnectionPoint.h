#pragma once
#include <cstdint>

#include "platform/com/IUnknown.h"

// Cookie of a sink that is not subscribed.
inline constexpr std::uint32_t kNoConnection = 0xFEFEFEFE;

// One outgoing interface of an object: sinks subscribe and are called back.
struct IConnectionPoint : IUnknown {
    static constexpr IID iid{0x3b1a0020, 0x7c2e, 0x4f10, {0x9a, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20}};
    using Base = IUnknown;

    virtual HRESULT GetConnectionInterface(IID* iid) = 0;
    // The sink is asked for the outgoing interface (or IDispatch); cookie
    // names the subscription.
    virtual HRESULT Advise(IUnknown* sink, std::uint32_t* cookie) = 0;
    virtual HRESULT Unadvise(std::uint32_t cookie) = 0;

protected:
    ~IConnectionPoint() = default;
};

// An object with outgoing interfaces.
struct IConnectionPointContainer : IUnknown {
    static constexpr IID iid{0x3b1a0021, 0x7c2e, 0x4f10, {0x9a, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x21}};
    using Base = IUnknown;

    virtual HRESULT FindConnectionPoint(const IID& iid, IConnectionPoint** point) = 0;

protected:
    ~IConnectionPointContainer() = default;
};
