#pragma once
#include <string>

#include "engine/render/IXFormsControlRender.h"
#include "platform/browser/IElementBehaviorSite.h"
#include "platform/browser/IHTMLElement.h"
#include "platform/com/ComObject.h"

struct IXFormsControl;
class CWidgetListener;

// What every renderer shares: its site (the render value element of a
// control), the attach cookie, the widget it built inside the span and the
// subscription to the widget's events. The owning control is the span's
// parent element; it is looked up afresh whenever it is needed, so the
// renderer holds no reference to it.
class CControlRender : public ComObject<IXFormsControlRender> {
public:
    // IElementBehavior
    HRESULT Init(IElementBehaviorSite* site) override;
    HRESULT Notify(std::int32_t event, Variant* argument) override;
    HRESULT Detach() override;

    // IXFormsControlRender
    HRESULT FireFocus() override;
    HRESULT FireDetach() override;
    HRESULT put_cookie(std::int32_t cookie) override;
    HRESULT get_cookie(std::int32_t* cookie) override;

    // An event of the widget, by name; false cancels its default action.
    virtual bool OnWidgetEvent(const std::string& type);
    // The same with the element the event started at (a button inside the
    // control's element); by default only the name counts.
    virtual bool OnWidgetEventAt(const std::string& type, IHTMLElement* source);

protected:
    CControlRender();
    ~CControlRender() override;

    // The span the renderer is attached to.
    ComPtr<IHTMLElement> RenderValueElement() const;
    // The control whose span that is; empty when its parent is no control.
    ComPtr<IXFormsControl> OwningControl() const;
    // Tells the control's model that the control shows a value it did not
    // show during the model's last refresh.
    void AnnounceShownValue() const;
    // Writes html into the span, takes its first child as the widget and
    // names it the control's value element.
    HRESULT BuildWidget(const char* html);
    // Subscribes to the widget's events (OnWidgetEvent hears them).
    HRESULT SubscribeWidget();
    // Subscribes to the events of the owning control's element instead, which
    // hears those of every element inside it.
    HRESULT SubscribeControlElement();
    // The owning control's HTML element (the span's parent).
    ComPtr<IHTMLElement> OwningElement() const;
    // Gives the widget the caption of the label before the span: a bound
    // label copied whole, a plain one by its content.
    void CopyLabel();
    IHTMLElement* widget() const { return widget_.get(); }

    // Properties of the widget that only its by-name members offer (value,
    // checked, readOnly, disabled).
    HRESULT PutWidgetProperty(const char* name, const Variant& value);
    Variant WidgetProperty(const char* name);

private:
    ComPtr<IElementBehaviorSite> site_;
    std::int32_t cookie_ = 0;
    ComPtr<IHTMLElement> widget_;
    ComPtr<CWidgetListener> listener_;
};
