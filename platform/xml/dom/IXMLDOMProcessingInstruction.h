#pragma once
#include "platform/xml/dom/IXMLDOMNode.h"

// Also the XML declaration of a document: a leading instruction named "xml"
// whose data is the declaration's pseudo-attributes.
struct IXMLDOMProcessingInstruction : IXMLDOMNode {
    static constexpr IID iid{0x4a6a0497, 0x5718, 0x4ebc, {0x86, 0xc5, 0x68, 0x20, 0xbb, 0x9c, 0x86, 0x42}};
    using Base = IXMLDOMNode;

    virtual HRESULT get_target(BStr* target) = 0;
    virtual HRESULT get_data(BStr* data) = 0;
    virtual HRESULT put_data(const BStr& data) = 0;

protected:
    ~IXMLDOMProcessingInstruction() = default;
};
