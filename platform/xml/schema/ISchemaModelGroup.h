#pragma once
#include "platform/xml/schema/ISchemaItemCollection.h"

// A sequence, choice or all, or a named group. Named groups have their name;
// the others are anonymous.
struct ISchemaModelGroup : ISchemaItem {
    static constexpr IID iid{0x67b7b545, 0xbcef, 0x4cda, {0xb1, 0xaf, 0x12, 0xb8, 0x93, 0xdb, 0x10, 0xdd}};
    using Base = ISchemaItem;

    // Element declarations (ISchemaElement) and nested model groups
    // (ISchemaModelGroup) in document order; wildcards are left out.
    virtual HRESULT get_particles(ISchemaItemCollection** particles) = 0;

protected:
    ~ISchemaModelGroup() = default;
};
