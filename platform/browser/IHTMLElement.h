#pragma once
#include <cstdint>

#include "platform/com/BStr.h"
#include "platform/com/IDispatch.h"
#include "platform/com/Variant.h"

struct IHTMLElementCollection;
struct IHTMLStyle;

// An element of the page as components and script see it. Asking an element
// for an interface it does not have yields the interface of a behaviour
// attached to it, when one has it.
struct IHTMLElement : IDispatch {
    static constexpr IID iid{0x3b1a0101, 0x7c2e, 0x4f10, {0x9a, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};
    using Base = IDispatch;

    // The upper-case name of an HTML element ("DIV"); the local name as
    // written for a prefixed element ("input" for xforms:input).
    virtual HRESULT get_tagName(BStr* name) = 0;
    virtual HRESULT get_id(BStr* id) = 0;
    virtual HRESULT put_id(const BStr& id) = 0;
    virtual HRESULT get_className(BStr* name) = 0;
    virtual HRESULT put_className(const BStr& name) = 0;
    virtual HRESULT get_title(BStr* title) = 0;
    virtual HRESULT put_title(const BStr& title) = 0;
    // S_FALSE with null at the top of the tree.
    virtual HRESULT get_parentElement(IHTMLElement** parent) = 0;
    // The document object of the page (IHTMLDocument2 and its relatives).
    virtual HRESULT get_document(IDispatch** document) = 0;
    virtual HRESULT get_style(IHTMLStyle** style) = 0;

    virtual HRESULT get_innerHTML(BStr* html) = 0;
    virtual HRESULT put_innerHTML(const BStr& html) = 0;
    virtual HRESULT get_innerText(BStr* text) = 0;
    virtual HRESULT put_innerText(const BStr& text) = 0;
    // A prefixed element's markup starts with its namespace declaration
    // ("<?xml:namespace prefix = p ns = "uri" />"). Setting "" removes the element.
    virtual HRESULT get_outerHTML(BStr* html) = 0;
    virtual HRESULT put_outerHTML(const BStr& html) = 0;
    // where: "beforeBegin", "afterBegin", "beforeEnd" or "afterEnd".
    virtual HRESULT insertAdjacentHTML(const BStr& where, const BStr& html) = 0;

    // Attribute values as strings; a missing attribute reads as VT_NULL.
    virtual HRESULT getAttribute(const BStr& name, std::int32_t flags, Variant* value) = 0;
    virtual HRESULT setAttribute(const BStr& name, const Variant& value, std::int32_t flags) = 0;
    virtual HRESULT removeAttribute(const BStr& name, std::int32_t flags, VARIANT_BOOL* removed) = 0;

    // Descendant elements in document order, and the child elements.
    virtual HRESULT get_all(IHTMLElementCollection** all) = 0;
    virtual HRESULT get_children(IHTMLElementCollection** children) = 0;
    // The position of the element in the document's order of all elements.
    virtual HRESULT get_sourceIndex(std::int32_t* index) = 0;
    // Layout figures; a headless page has no layout and reports an estimate.
    virtual HRESULT get_offsetLeft(std::int32_t* pixels) = 0;
    virtual HRESULT get_offsetTop(std::int32_t* pixels) = 0;
    virtual HRESULT get_offsetWidth(std::int32_t* pixels) = 0;
    virtual HRESULT get_offsetHeight(std::int32_t* pixels) = 0;
    // Raises a click as a user's click would, default action included.
    virtual HRESULT click() = 0;

protected:
    ~IHTMLElement() = default;
};
