/*
 * The element object that script and components see. It wraps one DomElement through
 * HtmlNodeBinding and reaches the page for its objects, events, script engine and behaviours.
 * Dispatch resolves names across several tables: its own members, form control properties, node
 * members, handler properties, and members of attached behaviours, which get ids from
 * firstForwardedId up. Most members check checkAlive first and then use element() without a null
 * test. Anything that leaves state on the wrapper, such as handlers, runtime style or compiled
 * inline handlers, calls pin so the page's objects keep a reference to the wrapper.
 */
#include "host/page/CHTMLElement.h"

#include <algorithm>

#include "host/behaviors/BehaviorAttacher.h"
#include "host/dom/DomDocument.h"
#include "host/dom/DomElement.h"
#include "host/events/CConnectionPoint.h"
#include "host/events/EventDispatcher.h"
#include "host/events/HtmlEventNames.h"
#include "host/page/CHTMLElementCollection.h"
#include "host/page/CHTMLStyle.h"
#include "host/page/HtmlControlProperties.h"
#include "host/page/HtmlElementMembers.h"
#include "host/page/HtmlPage.h"
#include "host/page/PageObjects.h"
#include "host/script/ScriptEngine.h"
#include "platform/com/ErrorInfo.h"
#include "platform/text/AsciiCase.h"

namespace {

HRESULT ReturnText(std::string text, BStr* out)
{
    // A null out pointer gives E_POINTER, and the text is dropped.
    if (!out) return E_POINTER;
    *out = BStr(std::move(text));
    return S_OK;
}

HRESULT ReturnNumber(std::int32_t value, std::int32_t* out)
{
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
}

// A headless page has no layout: sizes come from the style when it gives
// pixels, else from a line of text.
std::int32_t StylePixels(const DomElement& element, const char* property, std::int32_t fallback)
{
    // Only the inline style attribute is read, and only values that contain "px" are used. For
    // example, "width: 250px" gives 250, "12.5px" gives 12 because strtol stops at the dot, and
    // "50%" or no value gives the fallback.
    const std::string value = StyleDeclarations::parse(element.getAttribute("style")).get(property);
    if (value.empty() || value.find("px") == std::string::npos) return fallback;
    return static_cast<std::int32_t>(std::strtol(value.c_str(), nullptr, 10));
}

// The width used for any element whose style gives no pixel width.
constexpr std::int32_t kEstimatedWidth = 100;
// The height of one line of text, used when the style gives no pixel height.
constexpr std::int32_t kEstimatedLineHeight = 20;

}  // namespace

CHTMLElement::CHTMLElement(HtmlPage& page, DomElement& element) : HtmlNodeBinding(page, element) {}

const DispatchTable<CHTMLElement>& CHTMLElement::Members()
{
    return html_element_members::Table();
}

// Names resolve to the element's own members, then to its form control
// properties, its tree members, its "on…" handler properties and last to
// the members of its behaviours, in the order they were attached.
HRESULT CHTMLElement::GetIDsOfNames(const std::string& name, DISPID* id)
{
    if (!id) return E_POINTER;
    // Earlier sources take precedence: a behaviour member named like a built-in one is never
    // reached by name.
    if (SUCCEEDED(Members().idOfName(name, id))) return S_OK;
    if (SUCCEEDED(HtmlControlProperties::Members().idOfName(name, id))) return S_OK;
    if (SUCCEEDED(NodeMembers().idOfName(name, id))) return S_OK;
    if (listeners_.handlerPropertyId(name, id)) return S_OK;
    for (const AttachedBehavior& attached : behaviors_) {
        // Behaviours are asked in attach order, and the first one that knows the name takes it.
        // One that is not a dispatch object is skipped.
        ComPtr<IDispatch> dispatch = attached.behavior.query<IDispatch>();
        DISPID behaviorId = DISPID_UNKNOWN;
        if (!dispatch || FAILED(dispatch->GetIDsOfNames(name, &behaviorId))) continue;
        *id = firstForwardedId + static_cast<DISPID>(forwardedIndex(dispatch, behaviorId));
        return S_OK;
    }
    *id = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
}

// A member of a behaviour keeps the id it was first given, so that the list
// grows with the members script names, not with each time it names them.
std::size_t CHTMLElement::forwardedIndex(const ComPtr<IDispatch>& target, DISPID id)
{
    // A linear search over the pairs of behaviour and id. Naming the same member twice returns the
    // same slot; a new pair is appended.
    for (std::size_t i = 0; i < forwardedMembers_.size(); ++i)
        if (forwardedMembers_[i].target.get() == target.get() && forwardedMembers_[i].id == id) return i;
    forwardedMembers_.push_back({target, id});
    return forwardedMembers_.size() - 1;
}

HRESULT CHTMLElement::Invoke(DISPID id, std::uint16_t flags, const DispatchArguments& arguments,
                             Variant* result)
{
    Variant ignored;
    if (!result) result = &ignored;
    // Forwarded ids are checked first. An id past the recorded slots was never handed out, so it
    // is reported as not found.
    if (id >= firstForwardedId) {
        const std::size_t index = static_cast<std::size_t>(id - firstForwardedId);
        if (index >= forwardedMembers_.size()) return DISP_E_MEMBERNOTFOUND;
        // The entry is copied before the call, because the behaviour's Invoke may name new members
        // and grow the vector, which would invalidate a reference.
        const ForwardedMember member = forwardedMembers_[index];
        return member.target->Invoke(member.id, flags, arguments, result);
    }
    if (id >= EventListeners::firstHandlerPropertyId && id <= EventListeners::lastHandlerPropertyId) {
        // Setting a handler property pins the wrapper, so the handler lives as long as the page
        // keeps it.
        if (flags & DISPATCH_PROPERTYPUT) pin();
        return listeners_.invokeHandlerProperty(id, flags, arguments, result);
    }
    if (HtmlControlProperties::owns(id)) {
        // Control properties need a live element here, because their table does not check.
        if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
        return HtmlControlProperties::Members().invoke(*this, id, flags, arguments, result);
    }
    if (OwnsNodeMemberId(id)) return NodeMembers().invoke(*this, id, flags, arguments, result);
    return Members().invoke(*this, id, flags, arguments, result);
}

HRESULT CHTMLElement::QueryOtherInterface(const IID& iid, void** object)
{
    // Interfaces this object does not itself implement are asked of each behaviour in attach
    // order, and the first that has it answers.
    for (const AttachedBehavior& attached : behaviors_)
        if (attached.behavior && SUCCEEDED(attached.behavior->QueryInterface(iid, object))) return S_OK;
    return E_NOINTERFACE;
}

DomNode* CHTMLElement::domNode()
{
    return boundNode();
}

DomElement* CHTMLElement::element() const
{
    // Null when the binding has no node or the node is not an element.
    return boundNode() ? boundNode()->asElement() : nullptr;
}

void CHTMLElement::pin()
{
    // Pins at most once, and only while there is a page to pin to.
    if (pinned_ || !page()) return;
    pinned_ = true;
    // Hands the page's objects a reference to this wrapper, so state kept here survives when
    // script drops its own references.
    page()->objects().pin(ComPtr<CHTMLElement>(this));
}

HRESULT CHTMLElement::get_tagName(BStr* name)
{
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    return ReturnText(element()->tagName(), name);
}

HRESULT CHTMLElement::get_id(BStr* id)
{
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    return ReturnText(element()->id(), id);
}

HRESULT CHTMLElement::put_id(const BStr& id)
{
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    element()->setId(id.str());
    return S_OK;
}

HRESULT CHTMLElement::get_className(BStr* name)
{
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    return ReturnText(element()->className(), name);
}

HRESULT CHTMLElement::put_className(const BStr& name)
{
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    element()->setClassName(name.str());
    return S_OK;
}

HRESULT CHTMLElement::get_title(BStr* title)
{
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    return ReturnText(element()->getAttribute("title"), title);
}

HRESULT CHTMLElement::put_title(const BStr& title)
{
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    if (!element()->setAttribute("title", title.str()))
        return error_info::Fail(E_OUTOFMEMORY, element()->ownerDocument().textMemory().refusal("title"));
    return S_OK;
}

HRESULT CHTMLElement::get_parentElement(IHTMLElement** parent)
{
    if (!parent) return E_POINTER;
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    *parent = page()->objects().element(element()->parentElement()).detach();
    return *parent ? S_OK : S_FALSE;
}

HRESULT CHTMLElement::get_document(IDispatch** document)
{
    if (!document) return E_POINTER;
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    *document = page()->documentObject().detach();
    return S_OK;
}

HRESULT CHTMLElement::get_style(IHTMLStyle** style)
{
    if (!style) return E_POINTER;
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    *style = ComPtr<IHTMLStyle>(MakeObject<CHTMLStyle>(ComPtr<CHTMLElement>(this), CHTMLStyle::Kind::Inline))
                 .detach();
    return S_OK;
}

HRESULT CHTMLElement::get_innerHTML(BStr* html)
{
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    return ReturnText(element()->innerHTML(), html);
}

HRESULT CHTMLElement::put_innerHTML(const BStr& html)
{
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    // The text allowance is checked before any change, so a refused value leaves the content as it
    // was.
    if (!element()->hasRoomFor(html.str()))
        return error_info::Fail(E_OUTOFMEMORY, element()->ownerDocument().textMemory().refusal("innerHTML"));
    // Keeps this object alive until the call returns, whatever the replacement releases.
    ComPtr<CHTMLElement> self(this);
    // The nodes the new markup replaces are kept by the page's objects, so wrappers script still
    // holds on them stay valid.
    page()->objects().keepDetached(element()->setInnerHTML(html.str()));
    return S_OK;
}

HRESULT CHTMLElement::get_innerText(BStr* text)
{
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    return ReturnText(element()->innerText(), text);
}

HRESULT CHTMLElement::put_innerText(const BStr& text)
{
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    if (!element()->hasRoomFor(text.str()))
        return error_info::Fail(E_OUTOFMEMORY, element()->ownerDocument().textMemory().refusal("innerText"));
    page()->objects().keepDetached(element()->setInnerText(text.str()));
    return S_OK;
}

HRESULT CHTMLElement::get_outerHTML(BStr* html)
{
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    return ReturnText(element()->outerHTML(), html);
}

HRESULT CHTMLElement::put_outerHTML(const BStr& html)
{
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    // A detached element has no parent to put replacement markup into.
    if (!element()->parentNode())
        return error_info::Fail(E_FAIL, "an element outside the page has no outer markup to replace");
    if (!element()->hasRoomFor(html.str()))
        return error_info::Fail(E_OUTOFMEMORY, element()->ownerDocument().textMemory().refusal("outerHTML"));
    ComPtr<CHTMLElement> self(this);
    // The page is taken before the element is replaced and leaves the tree.
    HtmlPage& owner = *page();
    owner.objects().keepDetached(element()->setOuterHTML(html.str()));
    return S_OK;
}

HRESULT CHTMLElement::insertAdjacentHTML(const BStr& where, const BStr& html)
{
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    if (!element()->hasRoomFor(html.str()))
        return error_info::Fail(E_OUTOFMEMORY,
                                element()->ownerDocument().textMemory().refusal("insertAdjacentHTML"));
    // A false result here means the position was not one the element knows; the allowance was
    // already checked.
    if (!element()->insertAdjacentHTML(where.str(), html.str()))
        return error_info::Fail(E_INVALIDARG, "insertAdjacentHTML: unknown position \"" + where.str() + "\"");
    return S_OK;
}

HRESULT CHTMLElement::getAttribute(const BStr& name, std::int32_t, Variant* value)
{
    if (!value) return E_POINTER;
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    // The flags argument is ignored. A missing attribute gives a null variant rather than an empty
    // string.
    const std::string* found = element()->findAttribute(name.str());
    *value = found ? Variant(*found) : Variant::Null();
    return S_OK;
}

HRESULT CHTMLElement::setAttribute(const BStr& name, const Variant& value, std::int32_t)
{
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    if (name.str().empty()) return E_INVALIDARG;
    Variant text;
    // Any value is converted to text first. A value that cannot convert returns the conversion's
    // error and changes nothing.
    if (HRESULT hr = value.changeType(VT_BSTR, text); FAILED(hr)) return hr;
    if (!element()->setAttribute(name.str(), text.asString().str()))
        return error_info::Fail(E_OUTOFMEMORY,
                                element()->ownerDocument().textMemory().refusal("setAttribute"));
    return S_OK;
}

HRESULT CHTMLElement::removeAttribute(const BStr& name, std::int32_t, VARIANT_BOOL* removed)
{
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    const bool wasThere = element()->removeAttribute(name.str());
    // The out flag is optional and reports whether the attribute was present.
    if (removed) *removed = ToVariantBool(wasThere);
    return S_OK;
}

HRESULT CHTMLElement::get_all(IHTMLElementCollection** all)
{
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    return getElementsByTagName(BStr("*"), all);
}

HRESULT CHTMLElement::get_children(IHTMLElementCollection** children)
{
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    if (!children) return E_POINTER;
    *children =
        ComPtr<IHTMLElementCollection>(
            MakeObject<CHTMLElementCollection>(collectionRoot(), CHTMLElementCollection::Listing::Children))
            .detach();
    return S_OK;
}

HRESULT CHTMLElement::getElementsByTagName(const BStr& name, IHTMLElementCollection** elements)
{
    if (!elements) return E_POINTER;
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    *elements = ComPtr<IHTMLElementCollection>(
                    MakeObject<CHTMLElementCollection>(
                        collectionRoot(), CHTMLElementCollection::Listing::Descendants, name.str()))
                    .detach();
    return S_OK;
}

HRESULT CHTMLElement::get_sourceIndex(std::int32_t* index)
{
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    // The position of this element in the document, as counted by the document's sourceIndex.
    return ReturnNumber(page()->document().sourceIndex(*element()), index);
}

HRESULT CHTMLElement::get_offsetLeft(std::int32_t* pixels)
{
    // A headless page has no layout, so positions are always 0, even for an element that is gone.
    return ReturnNumber(0, pixels);
}
HRESULT CHTMLElement::get_offsetTop(std::int32_t* pixels)
{
    return ReturnNumber(0, pixels);
}

HRESULT CHTMLElement::get_offsetWidth(std::int32_t* pixels)
{
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    // For example, style "width: 40px" gives 40, and no pixel width gives 100.
    return ReturnNumber(StylePixels(*element(), "width", kEstimatedWidth), pixels);
}

HRESULT CHTMLElement::get_offsetHeight(std::int32_t* pixels)
{
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    return ReturnNumber(StylePixels(*element(), "height", kEstimatedLineHeight), pixels);
}

HRESULT CHTMLElement::click()
{
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    page()->events().click(*this);
    return S_OK;
}

HRESULT CHTMLElement::addBehavior(const BStr& url, const Variant* factory, std::int32_t* cookie)
{
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    return page()->behaviors().addBehavior(*this, url, factory, cookie);
}

HRESULT CHTMLElement::removeBehavior(std::int32_t cookie, VARIANT_BOOL* removed)
{
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    return page()->behaviors().removeBehavior(*this, cookie, removed);
}

HRESULT CHTMLElement::get_readyStateValue(std::int32_t* state)
{
    // Always reports 4 and needs no live element.
    return ReturnNumber(4, state);
}

HRESULT CHTMLElement::get_runtimeStyle(IHTMLStyle** style)
{
    if (!style) return E_POINTER;
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    *style = ComPtr<IHTMLStyle>(MakeObject<CHTMLStyle>(ComPtr<CHTMLElement>(this), CHTMLStyle::Kind::Runtime))
                 .detach();
    return S_OK;
}

void CHTMLElement::setRuntimeStyle(const StyleDeclarations& style)
{
    // The runtime style lives on the wrapper, not the DOM, so the wrapper is pinned to keep it.
    runtimeStyle_ = style;
    pin();
    DomElement* target = element();
    // Only changes to an element in the document are logged for a live view; a detached one just
    // keeps the style.
    if (target && target->isConnected())
        target->ownerDocument().changeLog().record(
            {DomChangeKind::RuntimeStyleSet, target->nodeId(), 0, 0, {}, runtimeStyle_.cssText()});
}

// The expression is evaluated once, now, with the element as its scope: a
// headless page has no layout to follow.
HRESULT CHTMLElement::setExpression(const BStr& property, const BStr& expression, const BStr&)
{
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    ComPtr<IDispatch> evaluator;
    // The expression is wrapped as a function body. For example, "a + 1" becomes "return (a +
    // 1);", with this element as its scope.
    HRESULT hr = page()->script().compileHandler("return (" + expression.str() + ");",
                                                 {ComPtr<IDispatch>(static_cast<IHTMLElement*>(this))},
                                                 "setExpression", &evaluator);
    if (FAILED(hr)) return hr;
    Variant value;
    hr = evaluator->Invoke(DISPID_VALUE, DISPATCH_METHOD, {}, &value);
    if (FAILED(hr)) return hr;
    ComPtr<IHTMLStyle> style;
    get_style(style.put());
    // The single value computed is written as the inline style property, with no flags.
    return style->setAttribute(property, value, 0);
}

HRESULT CHTMLElement::attachEvent(const BStr& event, IDispatch* handler, VARIANT_BOOL* attached)
{
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    HRESULT hr = listeners_.attachEvent(event, handler, attached);
    // Pinned only when the attach succeeds, so a refused handler leaves the wrapper unpinned.
    if (SUCCEEDED(hr)) pin();
    return hr;
}

HRESULT CHTMLElement::detachEvent(const BStr& event, IDispatch* handler)
{
    return listeners_.detachEvent(event, handler);
}

HRESULT CHTMLElement::focus()
{
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    // Focus goes through the page's events, which move it from whatever element had it.
    page()->events().moveFocus(this);
    return S_OK;
}

HRESULT CHTMLElement::blur()
{
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    // Blur only clears focus when this element holds it; otherwise it does nothing.
    if (page()->activeElement() == this) page()->events().moveFocus(nullptr);
    return S_OK;
}

HRESULT CHTMLElement::get_clientWidth(std::int32_t* pixels)
{
    // Client sizes are the same estimates as offset sizes.
    return get_offsetWidth(pixels);
}
HRESULT CHTMLElement::get_clientHeight(std::int32_t* pixels)
{
    return get_offsetHeight(pixels);
}

HRESULT CHTMLElement::fireEvent(const BStr& event, const Variant* eventObject, VARIANT_BOOL* notCancelled)
{
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    // The name goes through TypeOfHandlerName; an empty result is refused.
    const std::string type = html_event_names::TypeOfHandlerName(event.str());
    if (type.empty()) return error_info::Fail(E_INVALIDARG, "fireEvent: no event name");
    IUnknown* model =
        eventObject && (eventObject->type() == VT_DISPATCH) ? eventObject->asDispatch() : nullptr;
    const bool proceeded = page()->events().fire(*this, type, model);
    // The out flag is optional and gets fire's result, false when the event was cancelled.
    if (notCancelled) *notCancelled = ToVariantBool(proceeded);
    return S_OK;
}

HRESULT CHTMLElement::get_disabled(VARIANT_BOOL* disabled)
{
    if (!disabled) return E_POINTER;
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    *disabled = ToVariantBool(element()->hasAttribute("disabled"));
    return S_OK;
}

HRESULT CHTMLElement::put_disabled(VARIANT_BOOL disabled)
{
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    // Any value other than VARIANT_FALSE counts as true and writes the attribute.
    if (disabled != VARIANT_FALSE)
        element()->setAttribute("disabled", "disabled");
    else
        element()->removeAttribute("disabled");
    return S_OK;
}

HRESULT CHTMLElement::setActive()
{
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    // Sets the active element on the page directly, without going through the events that focus
    // uses.
    page()->setActiveElement(this);
    return S_OK;
}

HRESULT CHTMLElement::FindConnectionPoint(const IID& iid, IConnectionPoint** point)
{
    if (!point) return E_POINTER;
    *point = nullptr;
    if (HRESULT hr = checkAlive(); FAILED(hr)) return hr;
    // Both the element events interface and plain IDispatch get the same connection point.
    if (iid != html_event_names::elementEvents && iid != IDispatch::iid) return E_NOINTERFACE;
    // A sink attached through the point is stored on this wrapper, so the wrapper is pinned.
    pin();
    *point = ComPtr<IConnectionPoint>(&listeners_.connectionPoint(html_event_names::elementEvents)).detach();
    return S_OK;
}

ComPtr<IDispatch> CHTMLElement::inlineHandler(const std::string& type)
{
    DomElement* target = element();
    if (!target) return nullptr;
    // The handler source is the "on" attribute for the type, for example "onclick" for "click".
    // Without it there is no handler.
    const std::string* source = target->findAttribute("on" + type);
    if (!source) return nullptr;
    CompiledHandler& compiled = compiledHandlers_[type];
    // The compiled handler is reused while the attribute text is unchanged; new text causes a
    // recompile.
    if (compiled.handler && compiled.source == *source) return compiled.handler;
    // The cache is reset before compiling, so a failed compile leaves no handler and the next call
    // tries again.
    compiled = {*source, nullptr};
    std::vector<ComPtr<IDispatch>> scopes{ComPtr<IDispatch>(static_cast<IHTMLElement*>(this)),
                                          page()->documentObject()};
    // The handler sees the element first, then the document, and is named like "button.onclick".
    page()->script().compileHandler(*source, scopes, target->tagName() + ".on" + type, &compiled.handler);
    // The compiled handler is cached on the wrapper, so the wrapper is pinned to keep it.
    pin();
    return compiled.handler;
}
