/*
 * Base behaviour of every renderer attached to a control's render value span. Init stores the
 * site, document ready triggers FireInit, and Detach or the destructor disconnects the listener.
 * The widget is built inside the span and named the control's value element. Events arrive through
 * a CWidgetListener connected to the widget or to the control's element. The owning control is
 * looked up afresh through the span's parent each time.
 */
#include "engine/render/CControlRender.h"

#include "common/ServerObject.h"
#include "engine/controls/IXFormsControl.h"
#include "engine/controls/IXFormsLabel.h"
#include "engine/framework/IXFormsElement.h"
#include "engine/model/IXFormsModelElements.h"
#include "engine/render/CWidgetListener.h"
#include "platform/browser/IHTMLDOMNode.h"
#include "platform/browser/IHTMLElement2.h"

CControlRender::CControlRender() = default;

CControlRender::~CControlRender()
{
    // A listener still connected is disconnected here so it stops delivering events.
    if (listener_) listener_->Disconnect();
}

HRESULT CControlRender::Init(IElementBehaviorSite* site)
{
    site_ = site;
    return S_OK;
}

HRESULT CControlRender::Notify(std::int32_t event, Variant*)
{
    // Only document ready starts the renderer; other notifications are ignored.
    if (event == BEHAVIOREVENT_DOCUMENTREADY) FireInit();
    return S_OK;
}

HRESULT CControlRender::Detach()
{
    // Without a site, Init never ran or FireDetach already cleared it, so teardown runs once.
    if (site_) FireDetach();
    return S_OK;
}

HRESULT CControlRender::FireFocus()
{
    ComPtr<IHTMLElement2> focusable = widget_.query<IHTMLElement2>();
    // A widget without focus support returns success without moving focus.
    return focusable ? focusable->focus() : S_OK;
}

HRESULT CControlRender::FireDetach()
{
    // Disconnecting before dropping the reference stops events reaching a detached renderer.
    if (listener_) listener_->Disconnect();
    listener_.reset();
    widget_.reset();
    // After this, OwningControl is empty and a later Detach does nothing.
    site_.reset();
    return S_OK;
}

HRESULT CControlRender::put_cookie(std::int32_t cookie)
{
    cookie_ = cookie;
    return S_OK;
}

HRESULT CControlRender::get_cookie(std::int32_t* cookie)
{
    if (!cookie) return E_POINTER;
    *cookie = cookie_;
    return S_OK;
}

bool CControlRender::OnWidgetEvent(const std::string&)
{
    return true;
}

bool CControlRender::OnWidgetEventAt(const std::string& type, IHTMLElement*)
{
    return OnWidgetEvent(type);
}

ComPtr<IHTMLElement> CControlRender::RenderValueElement() const
{
    ComPtr<IHTMLElement> element;
    if (site_) site_->GetElement(element.put());
    return element;
}

ComPtr<IHTMLElement> CControlRender::OwningElement() const
{
    ComPtr<IHTMLElement> span = RenderValueElement();
    ComPtr<IHTMLElement> parent;
    // A missing span or a failed parent lookup gives empty.
    if (!span || FAILED(span->get_parentElement(parent.put()))) return {};
    return parent;
}

ComPtr<IXFormsControl> CControlRender::OwningControl() const
{
    ComPtr<IHTMLElement> parent = OwningElement();
    if (!parent) return {};
    return parent.query<IXFormsControl>();
}

void CControlRender::AnnounceShownValue() const
{
    ComPtr<IHTMLElement> owner = OwningElement();
    // The path runs from the span's parent element to its model, then to the model's element
    // table.
    ComPtr<IXFormsElement> element = owner ? owner.query<IXFormsElement>() : ComPtr<IXFormsElement>();
    ComPtr<IDispatch> model;
    if (!element || FAILED(element->GetModel(model.put())) || !model) return;
    if (ComPtr<IXFormsModelElements> table = model.query<IXFormsModelElements>())
        table->ShownValueChanged(owner.get());
}

HRESULT CControlRender::BuildWidget(const char* html)
{
    ComPtr<IHTMLElement> span = RenderValueElement();
    if (!span) return E_FAIL;
    // The new html replaces whatever the span held.
    if (HRESULT hr = span->put_innerHTML(BStr(html)); FAILED(hr)) return hr;
    ComPtr<IHTMLDOMNode> first;
    span.query<IHTMLDOMNode>()->get_firstChild(first.put());
    // Only the first child is taken; if it is no element, widget_ stays empty and E_FAIL follows.
    widget_ = first.query<IHTMLElement>();
    if (!widget_) return E_FAIL;
    // Without an owning control the widget is built but not named a value element.
    if (ComPtr<IXFormsControl> control = OwningControl()) control->setValueElement(widget_.get());
    return S_OK;
}

HRESULT CControlRender::SubscribeWidget()
{
    if (!widget_) return E_FAIL;
    // Any earlier subscription is disconnected first, so events are not delivered twice.
    if (listener_) listener_->Disconnect();
    listener_ = MakeObject<ServerObject<CWidgetListener>>(*this);
    return listener_->Connect(widget_.get());
}

HRESULT CControlRender::SubscribeControlElement()
{
    ComPtr<IHTMLElement> control = OwningElement();
    if (!control) return E_FAIL;
    if (listener_) listener_->Disconnect();
    listener_ = MakeObject<ServerObject<CWidgetListener>>(*this);
    // Connecting to the control's element lets events rising from its inner buttons reach
    // OnWidgetEventAt.
    return listener_->Connect(control.get());
}

void CControlRender::CopyLabel()
{
    ComPtr<IHTMLElement> span = RenderValueElement();
    ComPtr<IHTMLDOMNode> previous;
    // The label must be the span's immediate previous sibling.
    if (!span || !widget_ || FAILED(span.query<IHTMLDOMNode>()->get_previousSibling(previous.put()))) return;
    ComPtr<IXFormsLabel> label = previous.query<IXFormsLabel>();
    ComPtr<IHTMLElement> labelElement = previous.query<IHTMLElement>();
    if (!label || !labelElement) return;
    VARIANT_BOOL bound = VARIANT_FALSE;
    label->IsBound(&bound);
    BStr caption;
    // outerHTML keeps the bound label's own tags; a plain label gives only its content.
    if (IsTrue(bound))
        labelElement->get_outerHTML(&caption);
    else
        labelElement->get_innerHTML(&caption);
    widget_->put_innerHTML(caption);
}

HRESULT CControlRender::PutWidgetProperty(const char* name, const Variant& value)
{
    ComPtr<IDispatch> object = widget_.query<IDispatch>();
    if (!object) return E_FAIL;
    // Returns the invoke result; with no widget, E_FAIL.
    return InvokeByName(object.get(), name, DISPATCH_PROPERTYPUT, {value}, nullptr);
}

Variant CControlRender::WidgetProperty(const char* name)
{
    Variant value;
    ComPtr<IDispatch> object = widget_.query<IDispatch>();
    // A failed get returns an empty variant.
    if (object) InvokeByName(object.get(), name, DISPATCH_PROPERTYGET, {}, &value);
    return value;
}
