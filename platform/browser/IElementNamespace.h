#pragma once
#include <cstdint>

#include "platform/com/BStr.h"
#include "platform/com/IUnknown.h"

// Tag flags of IElementNamespace::AddTag.
enum ElementNamespaceFlags : std::int32_t {
    ELEMENTNAMESPACEFLAGS_QUERYFORUNKNOWNTAGS = 0x2,
    ELEMENTDESCRIPTORFLAGS_LITERAL = 0x1,  // the tag's content is literal text
};

// A namespace imported into the page, which its factory fills with tags.
struct IElementNamespace : IUnknown {
    static constexpr IID iid{0x3b1a0145, 0x7c2e, 0x4f10, {0x9a, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x45}};
    using Base = IUnknown;

    virtual HRESULT AddTag(const BStr& tagName, std::int32_t flags) = 0;

protected:
    ~IElementNamespace() = default;
};
