#pragma once
#include "platform/com/BStr.h"
#include "platform/com/IUnknown.h"
#include "platform/com/Variant.h"

struct ISAXContentHandler;
struct ISAXDTDHandler;
struct ISAXEntityResolver;
struct ISAXErrorHandler;

// Reads a document and reports its content as a stream of events to a
// content handler, and its problems to an error handler.
struct ISAXXMLReader : IUnknown {
    static constexpr IID iid{0x3b1a0406, 0x7c2e, 0x4f10, {0x9a, 0x04, 0, 0, 0, 0, 0, 0x06}};
    using Base = IUnknown;

    // Features by name; an unknown name answers E_INVALIDARG.
    virtual HRESULT getFeature(const BStr& name, VARIANT_BOOL* value) = 0;
    virtual HRESULT putFeature(const BStr& name, VARIANT_BOOL value) = 0;
    // Properties by name; one the reader does not know answers E_NOTIMPL.
    virtual HRESULT getProperty(const BStr& name, Variant* value) = 0;
    virtual HRESULT putProperty(const BStr& name, const Variant& value) = 0;

    // Handlers; a get answers S_FALSE with null when none is set.
    virtual HRESULT getContentHandler(ISAXContentHandler** handler) = 0;
    virtual HRESULT putContentHandler(ISAXContentHandler* handler) = 0;
    virtual HRESULT getDTDHandler(ISAXDTDHandler** handler) = 0;
    virtual HRESULT putDTDHandler(ISAXDTDHandler* handler) = 0;
    virtual HRESULT getEntityResolver(ISAXEntityResolver** resolver) = 0;
    virtual HRESULT putEntityResolver(ISAXEntityResolver* resolver) = 0;
    virtual HRESULT getErrorHandler(ISAXErrorHandler** handler) = 0;
    virtual HRESULT putErrorHandler(ISAXErrorHandler* handler) = 0;

    // Parses a document given as text (VT_BSTR), as bytes in any encoding
    // the reader detects (a VT_UI1 array) or as a DOM node (its XML). Fails
    // with error information when the document is not well-formed.
    virtual HRESULT parse(const Variant& input) = 0;
    // Parses the document behind a URL (see UrlFetcher).
    virtual HRESULT parseURL(const BStr& url) = 0;

protected:
    ~ISAXXMLReader() = default;
};
