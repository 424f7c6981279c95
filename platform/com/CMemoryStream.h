#pragma once
#include <string>
#include <string_view>

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/IStream.h"

// A growable stream held in memory, starting at position 0. Its owner may
// look at or take the bytes without reading them through the stream.
class CMemoryStream final : public ComObject<IStream> {
public:
    CMemoryStream() = default;
    explicit CMemoryStream(std::string bytes) : bytes_(std::move(bytes)) {}

    std::string_view bytes() const { return bytes_; }
    // Hands the bytes out and leaves the stream empty.
    std::string takeBytes();

    HRESULT Read(void* buffer, ULONG size, ULONG* read) override;
    HRESULT Write(const void* buffer, ULONG size, ULONG* written) override;
    HRESULT Seek(std::int64_t move, std::uint32_t origin, std::uint64_t* newPosition) override;
    HRESULT SetSize(std::uint64_t size) override;
    HRESULT GetSize(std::uint64_t* size) override;

private:
    std::string bytes_;
    std::size_t position_ = 0;
};

// A new empty memory stream.
HRESULT CreateMemoryStream(IStream** stream);

// The bytes of `stream` from its position to its end; the position is left
// at the end. Fails with the stream's failure.
HRESULT ReadToEnd(IStream& stream, std::string& bytes);
