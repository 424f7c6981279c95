#pragma once
#include "platform/com/BStr.h"
#include "platform/com/IDispatch.h"

struct IDOMEventListener;
struct IDOMEventObject;

// Listeners and dispatch on an XForms element; the first members of every
// element's own interface.
struct IDOMEventTarget : IDispatch {
    static constexpr IID iid{0x83c7b3ac, 0xe088, 0x4a3f, {0x8b, 0xbc, 0xa1, 0x55, 0xa1, 0xed, 0x5c, 0xe0}};
    using Base = IDispatch;

    virtual HRESULT addEventListener(const BStr& type, IDOMEventListener* listener, VARIANT_BOOL useCapture) = 0;
    virtual HRESULT removeEventListener(const BStr& type, IDOMEventListener* listener,
                                        VARIANT_BOOL useCapture) = 0;
    // defaultAllowed: true when no listener prevented the default action
    // (which has then run).
    virtual HRESULT dispatchEvent(IDOMEventObject* event, VARIANT_BOOL* defaultAllowed) = 0;
    // Dispatches at source (an HTML element); an element with another XForms
    // behaviour is handed the call.
    virtual HRESULT dispatchEventEx(IDispatch* source, IDOMEventObject* event, VARIANT_BOOL* defaultAllowed) = 0;

protected:
    ~IDOMEventTarget() = default;
};
