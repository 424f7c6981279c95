#pragma once
#include "engine/framework/IXFormsElement.h"

// The schema element: an XML Schema written inline in a model, which the
// model adds to its schema collection during construction.
struct IXFormsSchemaWrapper : IXFormsElement {
    static constexpr IID iid{0x2816a786, 0x1aca, 0x4fc9, {0x88, 0x3d, 0x2c, 0x29, 0x22, 0x81, 0x31, 0x1b}};
    using Base = IXFormsElement;

    // The schema document; null (with S_OK) when the content did not load.
    virtual HRESULT get_schema(IUnknown** schema) = 0;

protected:
    ~IXFormsSchemaWrapper() = default;
};
