#pragma once
#include "engine/framework/IDOMEventTarget.h"

// What every XForms element offers the others, after its event target members.
struct IXFormsElement : IDOMEventTarget {
    static constexpr IID iid{0x917e869b, 0xd07d, 0x41fd, {0xb5, 0x23, 0x4f, 0x14, 0x41, 0xb6, 0x70, 0x77}};
    using Base = IDOMEventTarget;

    // The element's model (its HTML element's behaviour); E_FAIL without one.
    virtual HRESULT GetModel(IDispatch** model) = 0;
    // Nothing: a model refreshes through its own interface.
    virtual HRESULT Refresh() = 0;
    // A new event of the window's event system; initEvent gives it its type.
    virtual HRESULT createEvent(const BStr& type, IDOMEventObject** event) = 0;
    // Drops what ties the element to its page before generated content that
    // holds it is taken out.
    virtual HRESULT PreRelease() = 0;
    // The element's XML Events listener, registered and removed.
    virtual HRESULT Register() = 0;
    virtual HRESULT UnRegister() = 0;

protected:
    ~IXFormsElement() = default;
};
