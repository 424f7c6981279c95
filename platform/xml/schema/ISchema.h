#pragma once
#include "platform/xml/schema/ISchemaItemCollection.h"

// One loaded schema document: its global components in document order.
struct ISchema : ISchemaItem {
    static constexpr IID iid{0x60f715a8, 0xca3b, 0x4e0f, {0xb0, 0x8b, 0x9f, 0x52, 0xf2, 0xff, 0x2a, 0x79}};
    using Base = ISchemaItem;

    virtual HRESULT get_targetNamespace(BStr* targetNamespace) = 0;
    // Named simple and complex types.
    virtual HRESULT get_types(ISchemaItemCollection** types) = 0;
    // Global element declarations.
    virtual HRESULT get_elements(ISchemaItemCollection** elements) = 0;
    // Global attribute declarations.
    virtual HRESULT get_attributes(ISchemaItemCollection** attributes) = 0;

protected:
    ~ISchema() = default;
};
