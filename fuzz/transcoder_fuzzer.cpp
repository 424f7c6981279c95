// Feeds arbitrary bytes to the XHTML transcoder as the HTML filter does: a
// page that is handed out must begin with the byte order mark, and a page
// that is refused must leave nothing behind.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pagefilter/transcoder/CTranscoder.h"
#include "platform/com/CMemoryStream.h"
#include "platform/com/ErrorInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ComPtr<ITranscoder> transcoder = MakeObject<CTranscoder>();
    // The first byte picks the inject setting so both head paths run.
    if (size > 0) transcoder->put_Inject(ToVariantBool(data[0] & 1));
    ComPtr<IStream> in = MakeObject<CMemoryStream>(std::string(reinterpret_cast<const char*>(data), size));
    ComPtr<IStream> out;
    HRESULT result = transcoder->Rewrite(in.get(), static_cast<ULONG>(size), out.put());
    error_info::Clear();
    if (result != S_OK) {
        if (out) __builtin_trap();
        return 0;
    }
    std::string html;
    if (!out || FAILED(ReadToEnd(*out, html))) __builtin_trap();
    if (std::string_view(html).substr(0, 3) != "\xEF\xBB\xBF") __builtin_trap();
    return 0;
}
