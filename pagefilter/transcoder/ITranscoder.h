#pragma once
#include "platform/com/IStream.h"
#include "platform/com/IUnknown.h"
#include "platform/com/Variant.h"

// Turns a well-formed XHTML page into the HTML text the browser and the
// engine understand (see CTranscoder).
struct ITranscoder : IUnknown {
    static constexpr IID iid{0xA17BD767, 0xB28A, 0x46A4, {0xB7, 0x90, 0x23, 0x87, 0xDF, 0x17, 0x36, 0x07}};
    using Base = IUnknown;

    // Reads `in` from its start to its end. S_OK with a new stream holding
    // the HTML text (UTF-8, with a byte order mark); S_FALSE when the page
    // does not parse, or the reader or the output could not be made; E_POINTER
    // for a null `in`, or a null `out` for a page that parsed. `size` is not
    // used.
    virtual HRESULT Rewrite(IStream* in, ULONG size, IStream** out) = 0;
    // Whether the behaviour import is written after the head start tag
    // (VARIANT_TRUE, the default) or not.
    virtual HRESULT put_Inject(VARIANT_BOOL inject) = 0;

protected:
    ~ITranscoder() = default;
};
