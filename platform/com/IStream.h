#pragma once
#include <cstdint>

#include "platform/com/IUnknown.h"

// Where a Seek counts from.
enum SeekOrigin : std::uint32_t { SEEK_ORIGIN_SET = 0, SEEK_ORIGIN_CURRENT = 1, SEEK_ORIGIN_END = 2 };

// A sequence of bytes read and written at a current position.
struct IStream : IUnknown {
    static constexpr IID iid{0x3b1a0030, 0x7c2e, 0x4f10, {0x9a, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x30}};
    using Base = IUnknown;

    // Reads up to `size` bytes from the position; fewer (down to 0) at the
    // end of the stream, still S_OK.
    virtual HRESULT Read(void* buffer, ULONG size, ULONG* read) = 0;
    // Writes at the position, growing the stream as needed.
    virtual HRESULT Write(const void* buffer, ULONG size, ULONG* written) = 0;
    // Moves the position; STG_E_INVALIDFUNCTION for a position before the
    // start. A position past the end is allowed (a write there fills the gap
    // with zeros).
    virtual HRESULT Seek(std::int64_t move, std::uint32_t origin, std::uint64_t* newPosition) = 0;
    virtual HRESULT SetSize(std::uint64_t size) = 0;
    virtual HRESULT GetSize(std::uint64_t* size) = 0;

protected:
    ~IStream() = default;
};
