#pragma once
#include "platform/xml/schema/ISchemaType.h"

// An element declaration, global or local. A reference to a global element
// inside a model group is the global declaration itself.
struct ISchemaElement : ISchemaItem {
    static constexpr IID iid{0x73758d0c, 0x6f69, 0x4f37, {0xba, 0x30, 0x10, 0x0c, 0xa7, 0x50, 0x27, 0x0f}};
    using Base = ISchemaItem;

    // The declared or anonymous type; anyType when the declaration gives none.
    virtual HRESULT get_type(ISchemaType** type) = 0;

protected:
    ~ISchemaElement() = default;
};
