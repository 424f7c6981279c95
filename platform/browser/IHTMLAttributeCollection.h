#pragma once
#include <cstdint>

#include "platform/com/BStr.h"
#include "platform/com/IDispatch.h"
#include "platform/com/Variant.h"

struct IHTMLDOMAttribute;

// The attributes of an element in the order the page wrote them.
struct IHTMLAttributeCollection : IDispatch {
    static constexpr IID iid{0x3b1a0106, 0x7c2e, 0x4f10, {0x9a, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x06}};
    using Base = IDispatch;

    virtual HRESULT get_length(std::int32_t* length) = 0;
    // index: a number, or a name (matched as the element matches names).
    virtual HRESULT item(const Variant& index, IDispatch** attribute) = 0;
    // S_FALSE with null when there is no such attribute.
    virtual HRESULT getNamedItem(const BStr& name, IHTMLDOMAttribute** attribute) = 0;

protected:
    ~IHTMLAttributeCollection() = default;
};
