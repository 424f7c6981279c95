/*
 * Ties a control element to its bound node and its rendering: it makes a span, or reuses one the
 * author placed, as the render value element, and asks the model for a renderer over it. State
 * class tokens go onto the value element, the control element and its alert children. A value from
 * the user comes in through SetValue, which writes the node through the dependency graph and then
 * dispatches value-changed and the model's recalculate, revalidate and refresh. StaticChange and
 * DynamicChange do nothing to state until the control is ready, and OnDetach drops the renderer
 * and both value elements.
 */
#include "engine/controls/CControl.h"

#include "engine/controls/IXFormsAlert.h"
#include "engine/controls/IXFormsControl.h"
#include "engine/controls/IXFormsLabel.h"
#include "engine/framework/EventSystemAccess.h"
#include "engine/framework/StateClassTokens.h"
#include "engine/model/IMDGraph.h"
#include "engine/model/IXFormsModel.h"
#include "engine/render/IXFormsControlRender.h"
#include "platform/browser/IHTMLDOMNode.h"
#include "platform/browser/IHTMLDocument3.h"
#include "platform/browser/IHTMLElement.h"

namespace {

// The first token of each pair is written while the flag is true: in range, or, for alerts, while
// the control is valid, so a valid control's alerts carry " vq-hidden".
constexpr state_class_tokens::TokenPair kInRange{" vq-in-range", " vq-out-of-range"};
constexpr state_class_tokens::TokenPair kAlertShown{" vq-hidden", " vq-visible"};
// The leading space lets the token be appended straight onto a class list, so "box" becomes "box
// vq-value".
constexpr const char* kValueToken = " vq-value";

// The child nodes of an element, in order.
template <class Visit>
void ForEachChild(IHTMLElement* parent, Visit visit)
{
    // The visitor returns false to stop the walk early; a parent that is not a DOM node visits
    // nothing.
    ComPtr<IHTMLDOMNode> node;
    ComPtr<IHTMLDOMNode> parentNode = ComPtr<IHTMLElement>(parent).query<IHTMLDOMNode>();
    if (!parentNode || FAILED(parentNode->get_firstChild(node.put()))) return;
    while (node) {
        if (!visit(node.get())) return;
        ComPtr<IHTMLDOMNode> next;
        node->get_nextSibling(next.put());
        node = std::move(next);
    }
}

std::string ClassNameOf(IHTMLElement* element)
{
    BStr className;
    if (!element || FAILED(element->get_className(&className))) return {};
    return className.str();
}

// An element the page author placed to show the value: its class is the
// value token alone.
ComPtr<IHTMLElement> AuthorValueElement(IHTMLDOMNode* node)
{
    ComPtr<IHTMLElement> element = ComPtr<IHTMLDOMNode>(node).query<IHTMLElement>();
    // The whole class name must equal the token text, leading space included, so an element that
    // also has another class is not taken.
    if (element && ClassNameOf(element.get()) == kValueToken) return element;
    return {};
}

}  // namespace

CControl::CControl() = default;
CControl::~CControl() = default;

HRESULT CControl::GetValueElement(IUnknown** valueElement)
{
    if (!valueElement) return E_POINTER;
    if (valueElement_) return S_FALSE;
    *valueElement = nullptr;
    return S_OK;
}

HRESULT CControl::SetValueElement(IUnknown* valueElement)
{
    // A null argument is allowed and falls back to the render value element; a non-null one that
    // is not an HTML element is refused before anything changes.
    ComPtr<IHTMLElement> element;
    if (valueElement) {
        element = ComPtr<IUnknown>(valueElement).query<IHTMLElement>();
        if (!element) return E_INVALIDARG;
    }
    // The old element loses its state tokens before the new one gets them from
    // RefreshStateClasses.
    if (valueElement_) ClearStateClasses(valueElement_.get());
    valueElement_ = element ? element : renderValueElement_;
    RefreshStateClasses();
    if (valueElement_) {
        std::string classes = ClassNameOf(valueElement_.get());
        // The value token is added only once; StripStateClasses removes every copy of it again.
        if (classes.find(kValueToken) == std::string::npos) {
            classes += kValueToken;
            valueElement_->put_className(BStr(classes));
        }
    }
    return S_OK;
}

HRESULT CControl::IsInRange(VARIANT_BOOL* inRange)
{
    if (!inRange) return E_POINTER;
    *inRange = ToVariantBool(inRange_);
    return S_OK;
}

HRESULT CControl::SetInRange(VARIANT_BOOL inRange)
{
    inRange_ = IsTrue(inRange);
    return RefreshStateClasses();
}

HRESULT CControl::DispatchXFormsEventNamed(const BStr& eventName)
{
    return DispatchXFormsEvent(htmlElement(), eventName, nullptr);
}

HRESULT CControl::SetHintText(const BStr& hint)
{
    if (renderValueElement_) renderValueElement_->put_title(hint);
    return S_OK;
}

HRESULT CControl::GetRenderValueElement(IHTMLElement** element)
{
    if (!element) return E_POINTER;
    ReturnInterface(renderValueElement_, element);
    return S_OK;
}

HRESULT CControl::GetRenderProxy(IXFormsControlRender** renderer)
{
    if (!renderer) return E_POINTER;
    ReturnInterface(renderer_, renderer);
    return S_OK;
}

HRESULT CControl::PutRendering(std::uint32_t rendering)
{
    rendering_ = rendering;
    return S_OK;
}

HRESULT CControl::GetRendering(std::uint32_t* rendering)
{
    if (!rendering) return E_POINTER;
    *rendering = rendering_;
    return S_OK;
}

HRESULT CControl::PutBindingAttribute(const char* name, const BStr& value)
{
    if (!htmlElement()) return E_FAIL;
    if (HRESULT hr = htmlElement()->setAttribute(BStr(name), Variant(value), 0); FAILED(hr)) return hr;
    // The attribute is written first, and the binding is dropped only when that write succeeds.
    dropBinding();
    return S_OK;
}

HRESULT CControl::GetBindingAttribute(const char* name, BStr* value)
{
    if (!value) return E_POINTER;
    *value = BStr(attribute(name).value_or(""));
    return S_OK;
}

HRESULT CControl::StaticChange()
{
    // S_FALSE reports a control that is not ready; the renderer is still asked to refresh in that
    // case when both it and a value element exist.
    HRESULT hr = S_FALSE;
    if (isReady()) {
        hr = ReadStateFlags();
        if (SUCCEEDED(hr)) RefreshStateClasses();
    }
    if (valueElement_ && renderer_) renderer_->FireRefresh();
    return hr;
}

// The binding step decides the result; a renderer that could not be
// attached leaves the control as it was.
HRESULT CControl::DynamicChange()
{
    if (!isReady()) return S_FALSE;
    HRESULT hr = XFormsContextBase::DynamicChange();
    CreateControlRendering();
    return hr;
}

// A write the graph refuses (a readonly node) changes nothing and raises
// nothing; the renderer shows the node's value again in place of what the
// user typed.
HRESULT CControl::SetValue(const Variant& value)
{
    IUnknown* node = contextNode();
    if (!node) return S_OK;
    ComPtr<IMDGraph> dependencies = graph();
    ComPtr<IXFormsModel> owner = model();
    if (!dependencies || !owner) return E_FAIL;
    Variant text;
    // An empty or null value writes an empty string instead of failing the conversion; the
    // comparison is made on text, so 5 against a node holding "5" writes nothing.
    if (value.type() == VT_EMPTY || value.type() == VT_NULL) {
        text = Variant(BStr(""));
    } else if (FAILED(value.changeType(VT_BSTR, text))) {
        return DISP_E_TYPEMISMATCH;
    }
    Variant current;
    dependencies->getNodeValue(node, &current);
    Variant currentText;
    current.changeType(VT_BSTR, currentText);
    if (text.asString().str() == currentText.asString().str()) return S_OK;
    HRESULT hr = dependencies->setNodeValueAndMark(node, text);
    // Any result other than S_OK, success codes included, stops here without dispatching events.
    if (hr != S_OK) {
        if (renderer_) renderer_->FireRefresh();
        return FAILED(hr) ? hr : S_OK;
    }
    // The control's value-changed goes first, then recalculate, revalidate and refresh go to the
    // model in that order, each dispatched at once.
    DispatchXFormsEvent(htmlElement(), BStr("xforms-value-changed"), nullptr);
    for (const char* name : {"xforms-recalculate", "xforms-revalidate", "xforms-refresh"})
        DispatchXFormsEvent(owner.get(), BStr(name), nullptr);
    return S_OK;
}

// The value element first, then the control's own element and its alerts;
// a control without "ref" or "bind" carries no state tokens.
HRESULT CControl::RefreshStateClasses()
{
    if (!isBound()) return S_OK;
    if (valueElement_) WriteClasses(valueElement_.get());
    if (htmlElement()) {
        WriteClasses(htmlElement());
        RefreshAlerts();
    }
    return S_OK;
}

void CControl::WriteClasses(IHTMLElement* element)
{
    std::string classes = ClassNameOf(element);
    if (ApplyStateClasses(classes)) element->put_className(BStr(classes));
}

// Each alert child is shown while the control is invalid.
void CControl::RefreshAlerts()
{
    // Starting from valid means a control whose IsValid fails leaves its alerts hidden.
    VARIANT_BOOL valid = VARIANT_TRUE;
    IsValid(&valid);
    ForEachChild(htmlElement(), [&](IHTMLDOMNode* node) {
        // Children that are not alerts are skipped; returning true keeps the walk going to the
        // last child.
        if (!ComPtr<IHTMLDOMNode>(node).query<IXFormsAlert>()) return true;
        ComPtr<IHTMLElement> alert = ComPtr<IHTMLDOMNode>(node).query<IHTMLElement>();
        std::string classes = ClassNameOf(alert.get());
        if (alert && state_class_tokens::Apply(classes, kAlertShown, IsTrue(valid)))
            alert->put_className(BStr(classes));
        return true;
    });
}

bool CControl::ApplyStateClasses(std::string& classes) const
{
    bool changed = XFormsContextBase::ApplyStateClasses(classes);
    // The base tokens are applied first and the range pair is applied whether or not they changed,
    // so the OR never skips it.
    return state_class_tokens::Apply(classes, kInRange, inRange_) || changed;
}

bool CControl::StripStateClasses(std::string& classes) const
{
    bool changed = XFormsContextBase::StripStateClasses(classes);
    changed = state_class_tokens::Strip(classes, kInRange) || changed;
    // Each pass searches from the start again, so "box vq-value vq-value" ends as "box" with
    // changed set.
    for (auto at = classes.find(kValueToken); at != std::string::npos; at = classes.find(kValueToken)) {
        classes.erase(at, std::string(kValueToken).size());
        changed = true;
    }
    return changed;
}

HRESULT CControl::RunDefaultAction(const BStr& type, IDOMEventObject*)
{
    // Only the focus event has a default action, and only once a renderer exists.
    if (type.str() == "xforms-focus" && renderer_) renderer_->FireFocus();
    return S_OK;
}

HRESULT CControl::OnDetach()
{
    // The renderer hears of the detach before it is released.
    if (renderer_) renderer_->FireDetach();
    renderer_.reset();
    renderValueElement_.reset();
    valueElement_.reset();
    return XFormsContextBase::OnDetach();
}

HRESULT CControl::CreateControlRendering()
{
    ComPtr<IXFormsModel> owner = model();
    if (!owner) return E_FAIL;
    // The render key and the value span are made only while no render value element exists, that
    // is once per attachment.
    if (!renderValueElement_) {
        owner->CreateRenderKey(htmlElement(), &renderKey_);
        if (FAILED(CreateRenderValueElement())) return E_FAIL;
    }
    // The value element is taken out for the rendering call and put back only when that call
    // fails; S_FALSE or no renderer counts as failure.
    ComPtr<IHTMLElement> kept = std::move(valueElement_);
    ComPtr<IXFormsControlRender> created;
    HRESULT hr = owner->CreateRendering(htmlElement(), renderKey_, contextNode(), created.put());
    if (hr != S_OK || !created) {
        valueElement_ = std::move(kept);
        return E_FAIL;
    }
    renderer_ = std::move(created);
    // Records whether the renderer came after the control's first evaluation.
    renderedLate_ = !isFirstEvaluation();
    return S_OK;
}

// A span inside the control, after its label, holds the renderer; an element
// the author placed there with the value token alone is taken instead.
HRESULT CControl::CreateRenderValueElement()
{
    IHTMLElement* control = htmlElement();
    if (!control) return E_FAIL;
    ComPtr<IDispatch> documentObject;
    control->get_document(documentObject.put());
    ComPtr<IHTMLDocument3> document = documentObject.query<IHTMLDocument3>();
    BStr id;
    if (!document || FAILED(document->get_uniqueID(&id))) return E_FAIL;
    // The document's unique ID names the span so that getElementById can find it below.
    const BStr span("<span id='" + id.str() + "'></span>");

    ComPtr<IHTMLDOMNode> label;
    ForEachChild(control, [&](IHTMLDOMNode* node) {
        if (!ComPtr<IHTMLDOMNode>(node).query<IXFormsLabel>()) return true;
        label = node;
        return false;
    });
    ComPtr<IHTMLElement> reused;
    if (label) {
        ComPtr<IHTMLDOMNode> next;
        label->get_nextSibling(next.put());
        reused = AuthorValueElement(next.get());
        // Without a reusable element right after the label, a new span is inserted there.
        if (!reused) label.query<IHTMLElement>()->insertAdjacentHTML(BStr("afterEnd"), span);
    } else {
        ComPtr<IHTMLDOMNode> first;
        ComPtr<IHTMLElement>(control).query<IHTMLDOMNode>()->get_firstChild(first.put());
        reused = AuthorValueElement(first.get());
        if (!reused) control->insertAdjacentHTML(BStr("afterBegin"), span);
    }
    // A reused element takes the new ID, so the lookup below finds the value element either way.
    if (reused) reused->put_id(id);
    return document->getElementById(id, renderValueElement_.put());
}
