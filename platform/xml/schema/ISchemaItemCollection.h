#pragma once
#include "platform/xml/schema/ISchemaItem.h"

// An ordered list of schema items; items are counted from 0.
struct ISchemaItemCollection : IUnknown {
    static constexpr IID iid{0xd5125988, 0x1978, 0x4a2d, {0x80, 0x29, 0xf9, 0x5b, 0x66, 0x2a, 0x35, 0xb3}};
    using Base = IUnknown;

    virtual HRESULT get_length(long* length) = 0;
    // S_FALSE with null past the end.
    virtual HRESULT get_item(long index, ISchemaItem** item) = 0;

protected:
    ~ISchemaItemCollection() = default;
};
