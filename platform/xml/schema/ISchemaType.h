#pragma once
#include "platform/com/IDispatch.h"
#include "platform/xml/schema/ISchemaItemCollection.h"

// A simple or complex type.
struct ISchemaType : ISchemaItem {
    static constexpr IID iid{0x4c4067b6, 0x89a5, 0x4e73, {0xaf, 0x36, 0x8b, 0xfa, 0x99, 0x19, 0xc2, 0x81}};
    using Base = ISchemaItem;

    // The types this one derives from (at most one: the base of a
    // restriction or extension).
    virtual HRESULT get_baseTypes(ISchemaItemCollection** baseTypes) = 0;
    // Whether the text is a valid lexical value of the type. A complex type
    // with text-only content checks the text against its simple base type;
    // other complex types accept any text.
    virtual HRESULT isValid(const BStr& text, VARIANT_BOOL* valid) = 0;

protected:
    ~ISchemaType() = default;
};
