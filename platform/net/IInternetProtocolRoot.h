#pragma once
#include <cstdint>

#include "platform/com/BStr.h"
#include "platform/com/IUnknown.h"

struct IInternetProtocolSink;
// Bind information a protocol may ask its client for. The host's loader
// offers none: the pointer it passes is always null.
struct IInternetBindInfo;

// What a protocol hands to its sink's Switch and gets back in Continue: work
// to be carried on on the thread that owns the download.
struct PROTOCOLDATA {
    std::uint32_t flags = 0;
    void* data = nullptr;
    ULONG size = 0;
};

// The life of one download, seen from whoever drives it: started on a URL
// with the sink that hears about progress and data, then terminated once
// the client has read what it wants.
struct IInternetProtocolRoot : IUnknown {
    static constexpr IID iid{0x3b1a0301, 0x7c2e, 0x4f10, {0x9a, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};
    using Base = IUnknown;

    virtual HRESULT Start(const BStr& url, IInternetProtocolSink* sink, IInternetBindInfo* bindInfo,
                          std::uint32_t flags, std::uintptr_t reserved) = 0;
    // Carries on work that the protocol handed to its sink's Switch.
    virtual HRESULT Continue(const PROTOCOLDATA* data) = 0;
    virtual HRESULT Abort(HRESULT reason, std::uint32_t options) = 0;
    // The client is done; the protocol lets go of its sink.
    virtual HRESULT Terminate(std::uint32_t options) = 0;
    virtual HRESULT Suspend() = 0;
    virtual HRESULT Resume() = 0;

protected:
    ~IInternetProtocolRoot() = default;
};
