#pragma once
#include "platform/xml/schema/ISchemaItemCollection.h"

// A named attribute group.
struct ISchemaAttributeGroup : ISchemaItem {
    static constexpr IID iid{0x1e5234b5, 0x73eb, 0x4af4, {0x94, 0xf8, 0x53, 0xd8, 0xe9, 0xa5, 0x76, 0x13}};
    using Base = ISchemaItem;

    // Attribute declarations and nested attribute groups, in document order.
    virtual HRESULT get_attributes(ISchemaItemCollection** attributes) = 0;

protected:
    ~ISchemaAttributeGroup() = default;
};
