#pragma once
#include <cstdint>

#include "platform/com/BStr.h"
#include "platform/com/IDispatch.h"
#include "platform/com/Variant.h"

// Service ids under which a window's browser object is offered.
inline constexpr Guid SID_SWebBrowserApp{
    0x3b1a0170, 0x7c2e, 0x4f10, {0x9a, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x70}};
inline constexpr Guid SID_SInternetExplorer = SID_SWebBrowserApp;

// The browser object of a top-level window, as its helper objects, bands
// and behaviours reach it.
struct IWebBrowser2 : IDispatch {
    static constexpr IID iid{0x3b1a0171, 0x7c2e, 0x4f10, {0x9a, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x71}};
    using Base = IDispatch;

    // An opaque token for the window, the owner of dialogs it opens.
    virtual HRESULT get_HWND(std::intptr_t* window) = 0;
    // The document shown (compare by identity); S_FALSE with null while none is.
    virtual HRESULT get_Document(IDispatch** document) = 0;
    virtual HRESULT get_LocationURL(BStr* url) = 0;
    // Shows url in the window once the current script has returned. A
    // postData array of bytes with headers makes it a POST.
    virtual HRESULT Navigate(const BStr& url, const Variant* flags, const Variant* targetFrame,
                             const Variant* postData, const Variant* headers) = 0;

protected:
    ~IWebBrowser2() = default;
};
