#pragma once
#include "platform/com/BStr.h"
#include "platform/com/IUnknown.h"

// The attributes of one element as a SAX reader reports them, in order.
// An index out of range, or a name that is not there, answers E_INVALIDARG.
struct ISAXAttributes : IUnknown {
    static constexpr IID iid{0x3b1a0401, 0x7c2e, 0x4f10, {0x9a, 0x04, 0, 0, 0, 0, 0, 0x01}};
    using Base = IUnknown;

    virtual HRESULT getLength(int* length) = 0;
    virtual HRESULT getURI(int index, BStr* uri) = 0;
    virtual HRESULT getLocalName(int index, BStr* localName) = 0;
    virtual HRESULT getQName(int index, BStr* qName) = 0;
    virtual HRESULT getValue(int index, BStr* value) = 0;
    virtual HRESULT getIndexFromName(const BStr& uri, const BStr& localName, int* index) = 0;
    virtual HRESULT getIndexFromQName(const BStr& qName, int* index) = 0;
    virtual HRESULT getValueFromName(const BStr& uri, const BStr& localName, BStr* value) = 0;
    virtual HRESULT getValueFromQName(const BStr& qName, BStr* value) = 0;

protected:
    ~ISAXAttributes() = default;
};
