#pragma once
#include "platform/xml/schema/ISchemaType.h"

struct ISchemaModelGroup;

enum SCHEMACONTENTTYPE : long {
    SCHEMACONTENTTYPE_EMPTY = 0,
    SCHEMACONTENTTYPE_TEXTONLY = 1,
    SCHEMACONTENTTYPE_ELEMENTONLY = 2,
    SCHEMACONTENTTYPE_MIXED = 3,
};

struct ISchemaComplexType : ISchemaType {
    static constexpr IID iid{0x02bc9049, 0x9360, 0x410c, {0xb4, 0xca, 0x4b, 0xe0, 0xf0, 0x37, 0xcd, 0xf4}};
    using Base = ISchemaType;

    // TEXTONLY for simple content; otherwise from the particles and "mixed".
    virtual HRESULT get_contentType(SCHEMACONTENTTYPE* contentType) = 0;
    // The content's model group (empty when the type has no particles). An
    // extension's model is a sequence of the base type's model and its own.
    virtual HRESULT get_contentModel(ISchemaModelGroup** contentModel) = 0;
    // Attribute declarations (ISchemaAttribute) and attribute groups
    // (ISchemaAttributeGroup) in document order, followed by those of the
    // complex base types.
    virtual HRESULT get_attributes(ISchemaItemCollection** attributes) = 0;

protected:
    ~ISchemaComplexType() = default;
};
