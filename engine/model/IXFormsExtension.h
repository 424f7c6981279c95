#pragma once
#include "engine/framework/IXFormsElement.h"

// The extension element: XML content of a model that the engine reads
// custom-control configurations from.
struct IXFormsExtension : IXFormsElement {
    static constexpr IID iid{0x8bf89e98, 0x17ce, 0x4750, {0xa0, 0x93, 0xdb, 0xa3, 0xe7, 0xaf, 0x9e, 0x70}};
    using Base = IXFormsElement;

    // The content as one document under a wrapper element, built on the
    // first request; null (with S_OK) while it cannot be built.
    virtual HRESULT get_extension(IUnknown** extension) = 0;

protected:
    ~IXFormsExtension() = default;
};
