/*
 * Builds event objects, works out the stops an event visits, and runs each stop's sinks, handlers
 * and listeners in turn, with window.event pointing at the event throughout. dispatch takes the
 * path once, delivers stop by stop, and reads cancelBubble and returnValue from the shared event
 * object. click and moveFocus build sequences of simple events from it; click also applies the
 * check-box and radio default and undoes it when the click is cancelled.
 */
#include "host/events/EventDispatcher.h"

#include "host/dom/DomElement.h"
#include "host/events/CConnectionPoint.h"
#include "host/events/CHTMLEventObj.h"
#include "host/events/EventListeners.h"
#include "host/events/HtmlEventNames.h"
#include "host/page/CHTMLDocument.h"
#include "host/page/CHTMLElement.h"
#include "host/page/CHTMLWindow.h"
#include "host/page/HtmlPage.h"
#include "host/page/PageObjects.h"
#include "platform/com/ErrorInfo.h"
#include "platform/text/AsciiCase.h"

namespace {

// Sets window.event for the duration of a dispatch, restoring the outer
// event when handlers raise events of their own.
class CurrentEventScope {
public:
    CurrentEventScope(ComPtr<CHTMLEventObj>& slot, CHTMLEventObj& event) : slot_(slot), outer_(slot)
    {
        // outer_ was copied before this assignment, so the destructor puts back whichever event
        // was current before, or null.
        slot_ = ComPtr<CHTMLEventObj>(&event);
    }
    ~CurrentEventScope() { slot_ = outer_; }

private:
    ComPtr<CHTMLEventObj>& slot_;
    ComPtr<CHTMLEventObj> outer_;
};

bool IsInputOfType(const DomElement& element, std::string_view type)
{
    return !element.isPrefixed() && element.localName() == "input" &&
           AsciiCase::equalIgnoringCase(element.getAttribute("type"), type);
}

ComPtr<CHTMLEventObj> EventObjectOf(IUnknown* model)
{
    ComPtr<IHTMLEventObj> event = ComPtr<IUnknown>(model).query<IHTMLEventObj>();
    // Only this host's own event object supplies presets; any other implementation gives null, and
    // the event starts blank.
    return ComPtr<CHTMLEventObj>(dynamic_cast<CHTMLEventObj*>(event.get()));
}

}  // namespace

EventDispatcher::EventDispatcher(HtmlPage& page) : page_(page) {}

bool EventDispatcher::fire(CHTMLElement& source, const std::string& type, IUnknown* model)
{
    ComPtr<CHTMLEventObj> event = MakeObject<CHTMLEventObj>();
    // Presets are copied first, so the type and source set next always override the model's.
    if (ComPtr<CHTMLEventObj> preset = model ? EventObjectOf(model) : nullptr) event->copyFrom(*preset);
    event->setType(type);
    event->setSourceElement(ComPtr<IHTMLElement>(&source));
    return dispatch(&source, *event);
}

bool EventDispatcher::dispatch(CHTMLElement* source, CHTMLEventObj& event)
{
    // Holds a reference so the event outlives handlers that drop theirs.
    ComPtr<CHTMLEventObj> keep(&event);
    CurrentEventScope scope(current_, event);
    for (const Stop& stop : pathFrom(source, event.type())) {
        deliver(stop, event);
        // Checked after each stop, so the stop where cancelBubble was set still finishes; a preset
        // cancelBubble limits delivery to the first stop.
        if (event.cancelBubble()) break;
    }
    return !event.isCancelled();
}

void EventDispatcher::fireAtWindow(const std::string& type)
{
    ComPtr<CHTMLEventObj> event = MakeObject<CHTMLEventObj>();
    event->setType(type);
    CurrentEventScope scope(current_, *event);
    ComPtr<IDispatch> bodyHandler;
    if (DomElement* body = page_.document().body())
        bodyHandler = page_.objects().elementObject(*body)->inlineHandler(type);
    // One stop only: in deliver, the window's own handler property, when set, wins over the body's
    // attribute handler.
    deliver({&page_.windowObject().listeners(), nullptr, bodyHandler}, *event);
}

// The path is taken before any handler runs, so handlers that move or
// remove elements do not change who hears this event.
std::vector<EventDispatcher::Stop> EventDispatcher::pathFrom(CHTMLElement* source, const std::string& type)
{
    std::vector<Stop> path;
    DomElement* element = source ? source->element() : nullptr;
    for (; element; element = element->parentElement()) {
        ComPtr<CHTMLElement> object = page_.objects().elementObject(*element);
        ComPtr<IDispatch> inlineHandler = object->inlineHandler(type);
        path.push_back({&object->listeners(), object, inlineHandler});
    }
    const bool reachedDocument = source && source->element() && source->element()->isConnected();
    // A source detached from the document stops at its topmost ancestor and reaches neither
    // document nor window; a null source visits only those two.
    if (reachedDocument || !source) {
        path.push_back({&page_.htmlDocument().listeners(), nullptr, nullptr});
        path.push_back({&page_.windowObject().listeners(), nullptr, nullptr});
    }
    return path;
}

void EventDispatcher::deliver(const Stop& stop, CHTMLEventObj& event)
{
    const std::string& type = event.type();
    if (CConnectionPoint* point = stop.listeners->existingConnectionPoint()) {
        // Sinks are called by the event's member id over a copy of the list, so one may
        // unsubscribe mid-loop; a false result cancels, as a handler's would.
        const DISPID member = html_event_names::DispidOf(type);
        for (const ComPtr<IDispatch>& sink : point->sinks()) {
            Variant result;
            sink->Invoke(member, DISPATCH_METHOD, {Variant(ComPtr<IDispatch>(&event))}, &result);
            if (result.type() == VT_BOOL && !result.asBool()) event.put_returnValue(Variant(false));
        }
    }
    ComPtr<IDispatch> handler = stop.listeners->handlerObject(type);
    // The script property wins; the attribute's inline handler runs only when no property is set.
    if (!handler) handler = stop.inlineHandler;
    if (handler) callHandler(handler.get(), event);
    for (const ComPtr<IDispatch>& listener : stop.listeners->attached(type))
        callHandler(listener.get(), event);
}

// A handler's false result cancels the default action, like setting
// returnValue; a handler's failure is reported by whoever ran it and the
// event goes on.
void EventDispatcher::callHandler(IDispatch* handler, CHTMLEventObj& event)
{
    Variant result;
    HRESULT hr =
        handler->Invoke(DISPID_VALUE, DISPATCH_METHOD, {Variant(ComPtr<IDispatch>(&event))}, &result);
    // Takes whatever error info the call left, whether or not it failed; the result of a failed
    // call is ignored.
    error_info::Take();
    if (SUCCEEDED(hr) && result.type() == VT_BOOL && !result.asBool()) event.put_returnValue(Variant(false));
}

bool EventDispatcher::fireSimple(CHTMLElement& source, const std::string& type, bool bubbles,
                                 CHTMLElement* related)
{
    ComPtr<CHTMLEventObj> event = MakeObject<CHTMLEventObj>();
    event->setType(type);
    event->setSourceElement(ComPtr<IHTMLElement>(&source));
    if (related) {
        event->setToElement(ComPtr<IHTMLElement>(related));
    }
    // A non-bubbling event is preset with cancelBubble, so dispatch stops after the source's own
    // stop.
    if (!bubbles) event->put_cancelBubble(VARIANT_TRUE);
    return dispatch(&source, *event);
}

bool EventDispatcher::click(CHTMLElement& target)
{
    ComPtr<CHTMLElement> keep(&target);
    fireSimple(target, "mousedown", true);
    fireSimple(target, "mouseup", true);
    // Handlers of mousedown or mouseup may have detached the target's element; then no click
    // follows, and the results of those two events are otherwise ignored.
    if (!target.element()) return false;
    bool changed = false;
    bool previousChecked = false;
    // Applied before click fires; e.g. for an unchecked check box, checked is set, changed is true
    // and previousChecked is false, and a cancelled click removes checked again.
    applyClickDefault(target, changed, previousChecked);
    const bool proceeded = fireSimple(target, "click", true);
    DomElement* element = target.element();
    // Without a state change, or when the click's handlers removed the element, change is never
    // raised.
    if (!changed || !element) return proceeded;
    if (!proceeded) {
        if (previousChecked)
            element->setAttribute("checked", "checked");
        else
            element->removeAttribute("checked");
        return false;
    }
    fireSimple(target, "change", true);
    return true;
}

// A check box toggles and a radio button is chosen before the click's
// handlers run, so they see the new state; a cancelled click puts it back.
void EventDispatcher::applyClickDefault(CHTMLElement& target, bool& changed, bool& previousChecked)
{
    DomElement& element = *target.element();
    // Disabled elements keep their state and leave changed false.
    if (element.hasAttribute("disabled")) return;
    previousChecked = element.hasAttribute("checked");
    if (IsInputOfType(element, "checkbox")) {
        if (previousChecked)
            element.removeAttribute("checked");
        else
            element.setAttribute("checked", "checked");
        changed = true;
    } else if (IsInputOfType(element, "radio") && !previousChecked) {
        const std::string name = element.getAttribute("name");
        // Unchecks every other radio input with the same name; an unnamed radio belongs to no
        // group. E.g. with a checked and b sharing its name, clicking b unchecks a and checks b.
        if (!name.empty())
            for (DomElement* other : page_.document().getElementsByTagName("input"))
                if (other != &element && IsInputOfType(*other, "radio") &&
                    other->getAttribute("name") == name)
                    other->removeAttribute("checked");
        element.setAttribute("checked", "checked");
        changed = true;
    }
}

void EventDispatcher::moveFocus(CHTMLElement* next)
{
    ComPtr<CHTMLElement> previous = page_.activeElement();
    // Focusing the element that is already active raises nothing.
    if (previous.get() == next) return;
    ComPtr<CHTMLElement> keepNext(next);
    // A previous object whose element is gone loses focus without events; the leaving events carry
    // next as toElement.
    if (previous && previous->element()) {
        fireSimple(*previous, "deactivate", false, next);
        fireSimple(*previous, "blur", false, next);
        fireSimple(*previous, "focusout", true, next);
    }
    // Set before next's events, so its focus handlers already see it as active.
    page_.setActiveElement(next);
    if (!next || !next->element()) return;
    fireSimple(*next, "activate", false);
    fireSimple(*next, "focus", false);
    fireSimple(*next, "focusin", true);
}
