#pragma once
#include <cstdint>

#include "platform/com/BStr.h"
#include "platform/com/IDispatch.h"
#include "platform/com/Variant.h"

// The style declarations of an element: its inline style (kept in its
// "style" attribute) or its runtime style (set by components). Properties
// are also reachable by name through IDispatch ("display", "overflowY",
// "whiteSpace"…); a property that is not set reads as "".
struct IHTMLStyle : IDispatch {
    static constexpr IID iid{0x3b1a0108, 0x7c2e, 0x4f10, {0x9a, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08}};
    using Base = IDispatch;

    // Any property by its script name ("backgroundColor") or CSS name
    // ("background-color"). Numbers are taken as pixels.
    virtual HRESULT getAttribute(const BStr& name, std::int32_t flags, Variant* value) = 0;
    // A null or empty value clears the property.
    virtual HRESULT setAttribute(const BStr& name, const Variant& value, std::int32_t flags) = 0;
    virtual HRESULT removeAttribute(const BStr& name, std::int32_t flags, VARIANT_BOOL* removed) = 0;

    virtual HRESULT get_display(BStr* value) = 0;
    virtual HRESULT put_display(const BStr& value) = 0;
    virtual HRESULT get_visibility(BStr* value) = 0;
    virtual HRESULT put_visibility(const BStr& value) = 0;
    // Widths and heights read as their text ("40px", "" when unset) and are
    // written as text or as a number of pixels.
    virtual HRESULT get_width(Variant* value) = 0;
    virtual HRESULT put_width(const Variant& value) = 0;
    virtual HRESULT get_height(Variant* value) = 0;
    virtual HRESULT put_height(const Variant& value) = 0;
    // The declarations as CSS text ("display: none; width: 40px").
    virtual HRESULT get_cssText(BStr* text) = 0;
    virtual HRESULT put_cssText(const BStr& text) = 0;

protected:
    ~IHTMLStyle() = default;
};
