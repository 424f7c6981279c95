#pragma once
#include "platform/com/BStr.h"
#include "platform/com/IDispatch.h"

// What an event carries besides its type: nodes by property name ("errorinformation",
// "elementhtml"…), read by the event() function of expressions.
struct IDOMEventContextInfo : IDispatch {
    static constexpr IID iid{0xa05d1657, 0xac5e, 0x4a40, {0xa2, 0x07, 0x93, 0x9a, 0xb7, 0x5f, 0x46, 0xfa}};
    using Base = IDispatch;

    // The node stored under the property; E_FAIL and null when there is none.
    virtual HRESULT GetContextInfo(const BStr& property, IUnknown** node) = 0;
    // Stores a text node holding value under the property.
    virtual HRESULT AddString(const BStr& property, const BStr& value) = 0;
    // Stores the node under the property; a property already set keeps its first node.
    virtual HRESULT AddNode(const BStr& property, IUnknown* node) = 0;

protected:
    ~IDOMEventContextInfo() = default;
};
