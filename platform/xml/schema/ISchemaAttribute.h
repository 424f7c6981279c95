#pragma once
#include "platform/xml/schema/ISchemaType.h"

// An attribute declaration, global or local. A reference to a global
// attribute is the global declaration itself.
struct ISchemaAttribute : ISchemaItem {
    static constexpr IID iid{0xc33ffe1f, 0x0bbb, 0x4f75, {0x98, 0x2e, 0xb4, 0xd3, 0xf2, 0xf7, 0x24, 0xfc}};
    using Base = ISchemaItem;

    // The declared or anonymous simple type; anySimpleType when none is given.
    virtual HRESULT get_type(ISchemaType** type) = 0;

protected:
    ~ISchemaAttribute() = default;
};
