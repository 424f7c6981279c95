#pragma once
#include "platform/com/BStr.h"
#include "platform/com/IDispatch.h"
#include "platform/com/Variant.h"
#include "platform/xml/dom/IXMLDOMDocument.h"

inline constexpr long READYSTATE_UNINITIALIZED = 0;

// An HTTP request made from code: open a method on a URL, set header
// fields, send a body, then read the status, the header fields and the
// body as text or as an XML document. readyState goes 0 (made or aborted),
// 1 (opened), 2 (sent), 3 (answer arriving), 4 (done); the handler given to
// put_onreadystatechange has its default member called at each change.
struct IXMLHTTPRequest : IDispatch {
    static constexpr IID iid{0x3b1a0305, 0x7c2e, 0x4f10, {0x9a, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05}};
    using Base = IDispatch;

    // async, user and password are optional (VT_EMPTY).
    virtual HRESULT open(const BStr& method, const BStr& url, const Variant& async, const Variant& user,
                         const Variant& password) = 0;
    virtual HRESULT setRequestHeader(const BStr& name, const BStr& value) = 0;
    // S_FALSE with an empty string when the answer has no such field.
    virtual HRESULT getResponseHeader(const BStr& name, BStr* value) = 0;
    virtual HRESULT getAllResponseHeaders(BStr* headers) = 0;
    // The body: nothing (VT_EMPTY), a string, bytes, or an XML document
    // (sent as its xml).
    virtual HRESULT send(const Variant& body) = 0;
    virtual HRESULT abort() = 0;
    virtual HRESULT get_status(long* status) = 0;
    virtual HRESULT get_statusText(BStr* text) = 0;
    virtual HRESULT get_responseXML(IXMLDOMDocument** document) = 0;
    virtual HRESULT get_responseText(BStr* text) = 0;
    virtual HRESULT get_readyState(long* state) = 0;
    virtual HRESULT put_onreadystatechange(IDispatch* handler) = 0;

protected:
    ~IXMLHTTPRequest() = default;
};
