#pragma once
#include <cstdint>

#include "platform/com/IDispatch.h"
#include "platform/com/Variant.h"

// An ordered list of elements taken when it was asked for.
struct IHTMLElementCollection : IDispatch {
    static constexpr IID iid{0x3b1a0107, 0x7c2e, 0x4f10, {0x9a, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07}};
    using Base = IDispatch;

    virtual HRESULT get_length(std::int32_t* length) = 0;
    // index: a number, or an id/name (the first element with it).
    // S_FALSE with null past the end.
    virtual HRESULT item(const Variant& index, IDispatch** element) = 0;
    // Elements of the collection with this tag name.
    virtual HRESULT tags(const Variant& tagName, IDispatch** collection) = 0;

protected:
    ~IHTMLElementCollection() = default;
};
