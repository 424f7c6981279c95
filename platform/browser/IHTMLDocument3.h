#pragma once
#include "platform/com/BStr.h"
#include "platform/com/IDispatch.h"

struct IHTMLElement;
struct IHTMLElementCollection;

// Lookup in the page, its handlers, and fresh unique names.
struct IHTMLDocument3 : IDispatch {
    static constexpr IID iid{0x3b1a0112, 0x7c2e, 0x4f10, {0x9a, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x12}};
    using Base = IDispatch;

    // S_FALSE with null when no element has the id.
    virtual HRESULT getElementById(const BStr& id, IHTMLElement** element) = 0;
    virtual HRESULT getElementsByTagName(const BStr& name, IHTMLElementCollection** elements) = 0;
    virtual HRESULT get_documentElement(IHTMLElement** element) = 0;
    // A new name ("ms__id<n>") on every read, never used before in the page.
    virtual HRESULT get_uniqueID(BStr* id) = 0;
    virtual HRESULT attachEvent(const BStr& event, IDispatch* handler, VARIANT_BOOL* attached) = 0;
    virtual HRESULT detachEvent(const BStr& event, IDispatch* handler) = 0;

protected:
    ~IHTMLDocument3() = default;
};
