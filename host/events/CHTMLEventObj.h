#pragma once
#include <cstdint>
#include <string>

#include "platform/browser/IHTMLEventObj.h"
#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"

struct IHTMLElement;

// The event object handlers see as window.event. Made by the page when it
// raises an event, or by createEventObject for fireEvent, whose preset
// properties it keeps.
class CHTMLEventObj final : public ComObject<DispatchObject<CHTMLEventObj, IHTMLEventObj>> {
public:
    static const DispatchTable<CHTMLEventObj>& Members();

    HRESULT get_type(BStr* type) override;
    HRESULT get_srcElement(IHTMLElement** element) override;
    HRESULT get_toElement(IHTMLElement** element) override;
    HRESULT get_fromElement(IHTMLElement** element) override;
    HRESULT get_keyCode(std::int32_t* code) override;
    HRESULT put_keyCode(std::int32_t code) override;
    HRESULT get_shiftKey(VARIANT_BOOL* down) override;
    HRESULT get_ctrlKey(VARIANT_BOOL* down) override;
    HRESULT get_altKey(VARIANT_BOOL* down) override;
    HRESULT get_cancelBubble(VARIANT_BOOL* cancel) override;
    HRESULT put_cancelBubble(VARIANT_BOOL cancel) override;
    HRESULT get_returnValue(Variant* value) override;
    HRESULT put_returnValue(const Variant& value) override;

    const std::string& type() const { return type_; }
    void setType(std::string type) { type_ = std::move(type); }
    void setSourceElement(ComPtr<IHTMLElement> element) { sourceElement_ = std::move(element); }
    void setToElement(ComPtr<IHTMLElement> element) { toElement_ = std::move(element); }
    void setFromElement(ComPtr<IHTMLElement> element) { fromElement_ = std::move(element); }
    void setModifiers(bool shift, bool ctrl, bool alt);
    bool cancelBubble() const { return cancelBubble_; }
    // True when a handler set returnValue to a value that reads as false.
    bool isCancelled() const;
    // Takes the preset properties of another event object (createEventObject's model).
    void copyFrom(const CHTMLEventObj& model);

private:
    std::string type_;
    ComPtr<IHTMLElement> sourceElement_;
    ComPtr<IHTMLElement> toElement_;
    ComPtr<IHTMLElement> fromElement_;
    std::int32_t keyCode_ = 0;
    bool shiftKey_ = false;
    bool ctrlKey_ = false;
    bool altKey_ = false;
    bool cancelBubble_ = false;
    Variant returnValue_;
};
