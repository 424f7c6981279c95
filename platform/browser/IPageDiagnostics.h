#pragma once
#include <cstdint>

#include "platform/com/BStr.h"
#include "platform/com/IUnknown.h"
#include "platform/com/Variant.h"

// What a component shows of itself when the browser is asked to report on a
// page (vqforms run --dump CHANNEL): a snapshot of its state on a channel,
// taken when the report is made.
struct IDiagnosticSource : IUnknown {
    static constexpr IID iid{0x3abc7436, 0xa743, 0x4008, {0x98, 0xcc, 0xbd, 0xbc, 0xcf, 0xeb, 0x0b, 0x53}};
    using Base = IUnknown;

    // argument: what the report names after the channel ("" when nothing);
    // text: what to print, "" for nothing.
    virtual HRESULT Snapshot(const BStr& channel, const BStr& argument, BStr* text) = 0;

protected:
    ~IDiagnosticSource() = default;
};

// The page's report channels, offered by its window (query the window for
// it). Lines written to a channel nobody asked for are dropped at once, so
// components may write unconditionally.
struct IPageDiagnostics : IUnknown {
    static constexpr IID iid{0x5678c382, 0x3334, 0x45da, {0x92, 0xf3, 0x36, 0x8d, 0xd0, 0xc0, 0x86, 0x26}};
    using Base = IUnknown;

    // S_FALSE when nobody reads the channel (the line is dropped).
    virtual HRESULT WriteLine(const BStr& channel, const BStr& line) = 0;
    // Whether a report of the channel was asked for: lines that cost
    // something to build are built only then.
    virtual HRESULT IsRecording(const BStr& channel, VARIANT_BOOL* recording) = 0;
    virtual HRESULT AddSource(const BStr& channel, IDiagnosticSource* source, std::int32_t* cookie) = 0;
    virtual HRESULT RemoveSource(std::int32_t cookie) = 0;

protected:
    ~IPageDiagnostics() = default;
};
