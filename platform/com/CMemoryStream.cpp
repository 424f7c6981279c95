/*
 * Backs the memory stream with one std::string and a position shared by Read, Write and Seek. The
 * position may sit past the end, where Read finds nothing and Write first grows the string.
 * ReadToEnd drains any IStream in fixed chunks, reserving room up front from what the stream
 * reports as remaining.
 */
#include "platform/com/CMemoryStream.h"

#include <algorithm>
#include <cstring>
#include <limits>

std::string CMemoryStream::takeBytes()
{
    position_ = 0;
    return std::exchange(bytes_, {});
}

HRESULT CMemoryStream::Read(void* buffer, ULONG size, ULONG* read)
{
    if (!buffer && size) return E_POINTER;
    std::size_t count =
        position_ < bytes_.size() ? std::min<std::size_t>(size, bytes_.size() - position_) : 0;
    if (count) std::memcpy(buffer, bytes_.data() + position_, count);
    position_ += count;
    if (read) *read = static_cast<ULONG>(count);
    return S_OK;
}

HRESULT CMemoryStream::Write(const void* buffer, ULONG size, ULONG* written)
{
    if (!buffer && size) return E_POINTER;
    // Writing beyond the end grows the string, and resize fills any gap between the old end and
    // position_ with zero bytes.
    if (bytes_.size() < position_ + size) bytes_.resize(position_ + size);
    if (size) std::memcpy(bytes_.data() + position_, buffer, size);
    position_ += size;
    if (written) *written = size;
    return S_OK;
}

HRESULT CMemoryStream::Seek(std::int64_t move, std::uint32_t origin, std::uint64_t* newPosition)
{
    if (origin > SEEK_ORIGIN_END) return STG_E_INVALIDFUNCTION;
    const auto from = static_cast<std::int64_t>(origin == SEEK_ORIGIN_SET       ? 0
                                                : origin == SEEK_ORIGIN_CURRENT ? position_
                                                                                : bytes_.size());
    // Rejects a target before 0, such as move -5 from current position 3, and a sum that would
    // overflow int64.
    if (move < -from || move > std::numeric_limits<std::int64_t>::max() - from) return STG_E_INVALIDFUNCTION;
    position_ = static_cast<std::size_t>(from + move);
    if (newPosition) *newPosition = position_;
    return S_OK;
}

HRESULT CMemoryStream::SetSize(std::uint64_t size)
{
    if (size > bytes_.max_size()) return E_OUTOFMEMORY;
    bytes_.resize(static_cast<std::size_t>(size));
    return S_OK;
}

HRESULT CMemoryStream::GetSize(std::uint64_t* size)
{
    if (!size) return E_POINTER;
    *size = bytes_.size();
    return S_OK;
}

namespace {

// What the stream says is left after its position, so that a long stream is
// read without the text being copied as it grows; 0 when it cannot say, and
// no more than the room a trustworthy stream could need.
std::size_t RemainingSize(IStream& stream)
{
    // The cap keeps a stream that reports a huge size from forcing one large allocation before any
    // byte is read.
    constexpr std::uint64_t kMostReserved = 256 * 1024 * 1024;
    std::uint64_t size = 0, position = 0;
    if (FAILED(stream.GetSize(&size)) || FAILED(stream.Seek(0, SEEK_ORIGIN_CURRENT, &position)) ||
        size <= position)
        return 0;
    return static_cast<std::size_t>(std::min(size - position, kMostReserved));
}

}  // namespace

HRESULT CreateMemoryStream(IStream** stream)
{
    if (!stream) return E_POINTER;
    *stream = MakeObject<CMemoryStream>().detach();
    return S_OK;
}

HRESULT ReadToEnd(IStream& stream, std::string& bytes)
{
    constexpr ULONG kChunk = 64 * 1024;
    bytes.clear();
    // The last read, which finds the end, needs a chunk's room too.
    bytes.reserve(RemainingSize(stream) + kChunk);
    for (;;) {
        const std::size_t at = bytes.size();
        bytes.resize(at + kChunk);
        ULONG read = 0;
        HRESULT hr = stream.Read(bytes.data() + at, kChunk, &read);
        // Shrinks back to the bytes actually read; the min keeps the size within the chunk even if
        // the stream reports more.
        bytes.resize(at + std::min(read, kChunk));
        if (FAILED(hr)) return hr;
        if (read == 0) return S_OK;
    }
}
