#pragma once
#include <string>
#include <vector>

#include "host/events/CHTMLEventObj.h"
#include "platform/com/ComPtr.h"

class CHTMLElement;
class EventListeners;
class HtmlPage;
struct IDispatch;
struct IUnknown;

// Raises the page's events. An event starts at its source element and goes
// up through every ancestor to the document and the window; at each stop
// the subscribed sinks run first, then the "on…" handler (the property, or
// else the attribute's script), then the listeners attached with
// attachEvent, each with window.event set to the event. A handler that sets
// cancelBubble stops the climb after its stop; one that sets returnValue to
// false (or returns false) cancels the default action.
class EventDispatcher {
public:
    explicit EventDispatcher(HtmlPage& page);

    // Returns false when a handler cancelled. model, when it is an event
    // object of createEventObject, gives the preset properties.
    bool fire(CHTMLElement& source, const std::string& type, IUnknown* model = nullptr);
    bool dispatch(CHTMLElement* source, CHTMLEventObj& event);
    // Window events (load, unload): the window's sinks and handlers, with the
    // body's "on…" attribute standing for the window's handler.
    void fireAtWindow(const std::string& type);

    // The event being handled (null between events).
    CHTMLEventObj* currentEvent() const { return current_.get(); }

    // A click as a user makes it: mouse down, mouse up, click; unless a
    // handler cancels it, a check box toggles and a radio button is chosen
    // (which raises change). False when a handler cancelled the click.
    bool click(CHTMLElement& target);
    // Focus leaves the active element (deactivate, blur, focusout) and
    // reaches next (activate, focus, focusin); null just takes it away.
    void moveFocus(CHTMLElement* next);

private:
    struct Stop {
        EventListeners* listeners;
        ComPtr<CHTMLElement> element;  // null for the document and window
        ComPtr<IDispatch> inlineHandler;
    };

    std::vector<Stop> pathFrom(CHTMLElement* source, const std::string& type);
    void deliver(const Stop& stop, CHTMLEventObj& event);
    void callHandler(IDispatch* handler, CHTMLEventObj& event);
    bool fireSimple(CHTMLElement& source, const std::string& type, bool bubbles,
                    CHTMLElement* related = nullptr);
    void applyClickDefault(CHTMLElement& target, bool& changed, bool& previousChecked);

    HtmlPage& page_;
    ComPtr<CHTMLEventObj> current_;
};
