#pragma once
#include "platform/com/IStream.h"
#include "platform/net/IInternetProtocolRoot.h"
#include "platform/net/InternetErrors.h"

// A download whose bytes the client reads. Read answers S_OK only when it
// filled the whole request, S_FALSE once the data has ended (with the last
// bytes, if any), E_PENDING when more is coming but not there yet.
struct IInternetProtocol : IInternetProtocolRoot {
    static constexpr IID iid{0x3b1a0302, 0x7c2e, 0x4f10, {0x9a, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02}};
    using Base = IInternetProtocolRoot;

    virtual HRESULT Read(void* buffer, ULONG size, ULONG* read) = 0;
    virtual HRESULT Seek(std::int64_t move, std::uint32_t origin, std::uint64_t* newPosition) = 0;
    // Keeps the data readable after the download has ended, until unlocked.
    virtual HRESULT LockRequest(std::uint32_t options) = 0;
    virtual HRESULT UnlockRequest() = 0;

protected:
    ~IInternetProtocol() = default;
};
