#pragma once
#include <cstdint>
#include <string>

#include "engine/framework/XFormsContextBase.h"

struct IXFormsControl;
struct IXFormsControlRender;

// What every form control keeps and does besides binding: the span inside
// its HTML to which the model attaches a renderer (the render value
// element), the element that shows the value (the value element), the
// renderer, the in-range state, and the class tokens of its state on both
// its own element and the value element. It writes the user's input to its
// node and asks the model to run its cycle.
class CControl : public XFormsContextBase {
public:
    static constexpr std::uint32_t kNoRendering = 0xFFFFFFFF;

protected:
    CControl();
    ~CControl() override;

    virtual IXFormsControl* controlSelf() = 0;

    // Members of IXFormsControl, in the interface's order.
    HRESULT GetValueElement(IUnknown** valueElement);
    HRESULT SetValueElement(IUnknown* valueElement);
    HRESULT IsInRange(VARIANT_BOOL* inRange);
    HRESULT SetInRange(VARIANT_BOOL inRange);
    HRESULT DispatchXFormsEventNamed(const BStr& eventName);
    HRESULT SetHintText(const BStr& hint);
    HRESULT GetRenderValueElement(IHTMLElement** element);
    HRESULT GetRenderProxy(IXFormsControlRender** renderer);
    HRESULT PutRendering(std::uint32_t rendering);
    HRESULT GetRendering(std::uint32_t* rendering);
    // "ref", "bind" and "model": written attributes make the next refresh
    // bind and render the control afresh.
    HRESULT PutBindingAttribute(const char* name, const BStr& value);
    HRESULT GetBindingAttribute(const char* name, BStr* value);

    // The element base's operations, as controls do them.
    HRESULT StaticChange() override;
    HRESULT DynamicChange() override;
    HRESULT SetValue(const Variant& value) override;
    HRESULT RefreshStateClasses() override;
    bool ApplyStateClasses(std::string& classes) const override;
    bool StripStateClasses(std::string& classes) const override;
    HRESULT RunDefaultAction(const BStr& type, IDOMEventObject* event) override;
    HRESULT OnDetach() override;

    // Asks the model for the renderer the control's element, appearance and
    // bound node's datatype call for; E_FAIL when none could be attached
    // (the previous renderer and value element stay).
    virtual HRESULT CreateControlRendering();

    IXFormsControlRender* renderer() const { return renderer_.get(); }
    IHTMLElement* valueElement() const { return valueElement_.get(); }
    bool renderedLate() const { return renderedLate_; }

private:
    HRESULT CreateRenderValueElement();
    void RefreshAlerts();
    void WriteClasses(IHTMLElement* element);

    ComPtr<IXFormsControlRender> renderer_;
    ComPtr<IHTMLElement> renderValueElement_;
    ComPtr<IHTMLElement> valueElement_;
    bool inRange_ = true;
    std::uint32_t renderKey_ = kNoRendering;
    std::uint32_t rendering_ = kNoRendering;
    bool renderedLate_ = false;
};
