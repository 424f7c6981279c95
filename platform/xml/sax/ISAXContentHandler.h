#pragma once
#include "platform/com/BStr.h"
#include "platform/com/IUnknown.h"

struct ISAXAttributes;

// Receives the content of a document from a SAX reader. A failure returned
// by any method stops the parse, and the reader's parse returns it.
struct ISAXContentHandler : IUnknown {
    static constexpr IID iid{0x3b1a0402, 0x7c2e, 0x4f10, {0x9a, 0x04, 0, 0, 0, 0, 0, 0x02}};
    using Base = IUnknown;

    virtual HRESULT startDocument() = 0;
    virtual HRESULT endDocument() = 0;
    virtual HRESULT startPrefixMapping(const BStr& prefix, const BStr& uri) = 0;
    virtual HRESULT endPrefixMapping(const BStr& prefix) = 0;
    // The qualified name keeps the prefix as written. The attributes object
    // is the element's own; a handler may keep it.
    virtual HRESULT startElement(const BStr& uri, const BStr& localName, const BStr& qName,
                                 ISAXAttributes* attributes) = 0;
    virtual HRESULT endElement(const BStr& uri, const BStr& localName, const BStr& qName) = 0;
    // Text, CDATA sections and resolved character and entity references.
    virtual HRESULT characters(const BStr& text) = 0;
    virtual HRESULT ignorableWhitespace(const BStr& text) = 0;
    virtual HRESULT processingInstruction(const BStr& target, const BStr& data) = 0;
    // An entity the reader did not expand: undeclared, or external.
    virtual HRESULT skippedEntity(const BStr& name) = 0;

protected:
    ~ISAXContentHandler() = default;
};
