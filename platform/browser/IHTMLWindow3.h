#pragma once
#include "platform/com/BStr.h"
#include "platform/com/IDispatch.h"
#include "platform/com/Variant.h"

struct IHTMLWindow2;

// Handlers attached to the window.
struct IHTMLWindow3 : IDispatch {
    static constexpr IID iid{0x3b1a0122, 0x7c2e, 0x4f10, {0x9a, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x22}};
    using Base = IDispatch;

    virtual HRESULT attachEvent(const BStr& event, IDispatch* handler, VARIANT_BOOL* attached) = 0;
    virtual HRESULT detachEvent(const BStr& event, IDispatch* handler) = 0;
    // A dialog window beside this one, showing url with its query kept;
    // arguments become its window.dialogArguments. The dialog does not block.
    virtual HRESULT showModelessDialog(const BStr& url, const Variant* arguments, const Variant* features,
                                       IHTMLWindow2** dialog) = 0;

protected:
    ~IHTMLWindow3() = default;
};
