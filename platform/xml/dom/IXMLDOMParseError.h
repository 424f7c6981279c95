#pragma once
#include "platform/com/IDispatch.h"

// Why the last load or loadXML failed; errorCode 0 after a success.
struct IXMLDOMParseError : IDispatch {
    static constexpr IID iid{0x8b09ff18, 0xdb6b, 0x4ae8, {0xbd, 0xbf, 0xde, 0xd1, 0xef, 0x53, 0x4e, 0x6c}};
    using Base = IDispatch;

    virtual HRESULT get_errorCode(long* code) = 0;
    virtual HRESULT get_reason(BStr* reason) = 0;
    virtual HRESULT get_line(long* line) = 0;
    virtual HRESULT get_linepos(long* position) = 0;
    virtual HRESULT get_url(BStr* url) = 0;

protected:
    ~IXMLDOMParseError() = default;
};
