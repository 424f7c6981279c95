#pragma once
#include <cstdint>

#include "platform/com/BStr.h"
#include "platform/com/IDispatch.h"
#include "platform/com/Variant.h"

struct IHTMLStyle;

// Behaviours, runtime style, handlers and focus of an element.
struct IHTMLElement2 : IDispatch {
    static constexpr IID iid{0x3b1a0102, 0x7c2e, 0x4f10, {0x9a, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02}};
    using Base = IDispatch;

    // Attaches a behaviour named by url ("{CLSID}", "js:Class", a component
    // URL). factory, when it holds an object, is asked for
    // IElementBehaviorFactory and given url unchanged; without one the
    // element's namespace factory is asked. The behaviour is attached when the
    // call returns; cookie names it for removeBehavior.
    virtual HRESULT addBehavior(const BStr& url, const Variant* factory, std::int32_t* cookie) = 0;
    virtual HRESULT removeBehavior(std::int32_t cookie, VARIANT_BOOL* removed) = 0;
    // 4 once the element's behaviours are loaded.
    virtual HRESULT get_readyStateValue(std::int32_t* state) = 0;

    // Style set by components, above the page's own style.
    virtual HRESULT get_runtimeStyle(IHTMLStyle** style) = 0;
    // property = the result of expression (script), evaluated with the
    // element as scope now and whenever the page asks for it again.
    virtual HRESULT setExpression(const BStr& property, const BStr& expression, const BStr& language) = 0;

    // event: "on" + the event's name. The handler's default member is called
    // with the event object; the same handler attached twice is called twice.
    virtual HRESULT attachEvent(const BStr& event, IDispatch* handler, VARIANT_BOOL* attached) = 0;
    virtual HRESULT detachEvent(const BStr& event, IDispatch* handler) = 0;

    virtual HRESULT focus() = 0;
    virtual HRESULT blur() = 0;
    virtual HRESULT get_clientWidth(std::int32_t* pixels) = 0;
    virtual HRESULT get_clientHeight(std::int32_t* pixels) = 0;

protected:
    ~IHTMLElement2() = default;
};
