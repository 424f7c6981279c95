#pragma once
#include <cstdint>

#include "engine/controls/IXFormsRenderPoint.h"

struct IHTMLElement;
struct IXFormsControlRender;

// A form control: what its renderer and page script ask of it. The control
// keeps a span inside its HTML (the render value element) to which the
// model attaches the renderer; the renderer names the element that shows
// the value (the value element) and hands the user's input back through
// setValue.
struct IXFormsControl : IXFormsRenderPoint {
    static constexpr IID iid{0xb2e9fbf6, 0x425a, 0x4f67, {0xad, 0xc8, 0xcb, 0x8d, 0x48, 0x10, 0xc1, 0xbd}};
    using Base = IXFormsRenderPoint;

    // S_FALSE, with nothing written, when a value element is set; S_OK and
    // null otherwise.
    virtual HRESULT getValueElement(IUnknown** valueElement) = 0;
    // null goes back to the render value element; E_INVALIDARG for anything
    // that is not an HTML element.
    virtual HRESULT setValueElement(IUnknown* valueElement) = 0;
    virtual HRESULT isInRange(VARIANT_BOOL* inRange) = 0;
    virtual HRESULT setInRange(VARIANT_BOOL inRange) = 0;
    // Dispatches the named event at the control's HTML element.
    virtual HRESULT dispatchXFormsEvent(const BStr& eventName) = 0;
    // The tooltip of the render value element.
    virtual HRESULT SetHintText(const BStr& hint) = 0;
    virtual HRESULT get_renderValueElement(IHTMLElement** element) = 0;
    virtual HRESULT get_renderProxy(IXFormsControlRender** renderer) = 0;
    // The model's record of which rendering the control has.
    virtual HRESULT put_rendering(std::uint32_t rendering) = 0;
    virtual HRESULT get_rendering(std::uint32_t* rendering) = 0;
    // The binding attributes; writing one makes the next refresh bind and
    // render the control afresh.
    virtual HRESULT put_ref(const BStr& ref) = 0;
    virtual HRESULT get_ref(BStr* ref) = 0;
    virtual HRESULT put_bind(const BStr& bind) = 0;
    virtual HRESULT get_bind(BStr* bind) = 0;
    virtual HRESULT put_model(const BStr& model) = 0;
    virtual HRESULT get_model(BStr* model) = 0;

protected:
    ~IXFormsControl() = default;
};
