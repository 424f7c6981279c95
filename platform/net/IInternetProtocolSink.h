#pragma once
#include "platform/net/IInternetProtocolRoot.h"

// ReportProgress status codes.
enum BindStatus : ULONG {
    // The status text is the content type of the data.
    BINDSTATUS_MIMETYPEAVAILABLE = 13,
};

// ReportData flags.
enum BindStatusCallbackFlags : std::uint32_t {
    BSCF_FIRSTDATANOTIFICATION = 1,
    BSCF_INTERMEDIATEDATANOTIFICATION = 2,
    BSCF_LASTDATANOTIFICATION = 4,
    BSCF_DATAFULLYAVAILABLE = 8,
};

// The whole document in one notification: first, last and fully available.
inline constexpr std::uint32_t BSCF_WHOLE_DOCUMENT =
    BSCF_FIRSTDATANOTIFICATION | BSCF_LASTDATANOTIFICATION | BSCF_DATAFULLYAVAILABLE;

// Where a protocol reports to: its progress (the content type among it),
// that data can be read, and how the download ended.
struct IInternetProtocolSink : IUnknown {
    static constexpr IID iid{0x3b1a0303, 0x7c2e, 0x4f10, {0x9a, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03}};
    using Base = IUnknown;

    // Asks for `data` to be handed back to the protocol's Continue on the
    // thread that owns the download.
    virtual HRESULT Switch(const PROTOCOLDATA* data) = 0;
    virtual HRESULT ReportProgress(ULONG statusCode, const BStr& statusText) = 0;
    virtual HRESULT ReportData(std::uint32_t flags, ULONG progress, ULONG progressMax) = 0;
    virtual HRESULT ReportResult(HRESULT result, std::uint32_t error, const BStr& resultText) = 0;

protected:
    ~IInternetProtocolSink() = default;
};
