#pragma once
#include "platform/com/IUnknown.h"

struct IElementNamespace;

// A behaviour factory that declares the tags of the namespaces it serves.
struct IElementNamespaceFactory : IUnknown {
    static constexpr IID iid{0x3b1a0146, 0x7c2e, 0x4f10, {0x9a, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
    using Base = IUnknown;

    virtual HRESULT Create(IElementNamespace* elementNamespace) = 0;

protected:
    ~IElementNamespaceFactory() = default;
};
