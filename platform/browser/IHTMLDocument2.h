#pragma once
#include <cstdint>

#include "platform/com/BStr.h"
#include "platform/com/IDispatch.h"
#include "platform/com/Variant.h"

struct IHTMLElement;
struct IHTMLElementCollection;
struct IHTMLWindow2;

// The page as a whole.
struct IHTMLDocument2 : IDispatch {
    static constexpr IID iid{0x3b1a0111, 0x7c2e, 0x4f10, {0x9a, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x11}};
    using Base = IDispatch;

    virtual HRESULT get_parentWindow(IHTMLWindow2** window) = 0;
    // The global object of the page's script (also an IDispatchEx): global
    // functions and variables by name.
    virtual HRESULT get_Script(IDispatch** script) = 0;
    virtual HRESULT get_body(IHTMLElement** body) = 0;
    // Every element in document order.
    virtual HRESULT get_all(IHTMLElementCollection** all) = 0;
    virtual HRESULT get_URL(BStr* url) = 0;
    // Setting the URL navigates the window there.
    virtual HRESULT put_URL(const BStr& url) = 0;
    virtual HRESULT get_title(BStr* title) = 0;
    // "loading", "interactive" or "complete".
    virtual HRESULT get_readyState(BStr* state) = 0;
    // A new element not yet in the tree. The name may carry a prefix
    // declared in the page ("xforms:output").
    virtual HRESULT createElement(const BStr& tagName, IHTMLElement** element) = 0;
    // Adds a style sheet (from url, or empty) at index among the page's sheets.
    virtual HRESULT createStyleSheet(const BStr& url, std::int32_t index, IDispatch** sheet) = 0;
    virtual HRESULT get_activeElement(IHTMLElement** element) = 0;

protected:
    ~IHTMLDocument2() = default;
};
