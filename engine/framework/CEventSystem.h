#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/framework/EventLog.h"
#include "engine/framework/IDOMEventObject.h"
#include "platform/browser/IHTMLWindow2.h"
#include "platform/com/BStr.h"
#include "platform/com/ComObject.h"
#include "platform/com/Variant.h"
#include "platform/xml/dom/IXMLDOMDocument.h"

class CNativeEventSink;
class CWindowListenerForEventSystem;
struct IDispatch;
struct IDOMEventListener;
struct IDOMEventObject2;
struct IHTMLElement;

// The event model of one browser window: every listener registered through
// the engine, and the dispatch of engine events along the path from the
// outermost element to the target (capture), at the target, and back up
// (bubbling). Native browser events are bridged both ways: an engine event
// with a browser event's name is handed to the browser to fire, and a sink on
// every element with engine listeners turns the browser's events into engine
// events. The window's unload tears the system down; from then on every
// operation does nothing and reports success.
//
// Everything runs on the window's user-interface thread; listeners may
// dispatch further events, which nest.
class CEventSystem : public ComObject<IUnknown> {
public:
    // Deeper nesting than this (a listener that raises the event it handles)
    // is refused, so that it cannot exhaust the stack.
    static constexpr std::size_t kMaxNestedDispatches = 200;

    // The event system of a window (see GetEventSystem for the one shared per
    // window): its scratch document, and its subscription to the window's
    // events, without which the window's unload could not tear it down.
    static HRESULT Create(IHTMLWindow2* window, ComPtr<CEventSystem>& system);

    // A new event; the type is applied by initEvent, not here.
    HRESULT CreateEvent(const BStr& type, IDOMEventObject** event);
    // Dispatches the event at the target (an HTML element). defaultAllowed
    // (may be null) is true when no listener prevented the default action.
    // Nothing is dispatched, and defaultAllowed is false, once the window is
    // gone (S_OK) or when dispatches nest too deep (S_FALSE).
    HRESULT RunDispatch(IDispatch* target, IDOMEventObject* event, VARIANT_BOOL* defaultAllowed);
    // Has the browser fire the event under its own name at the target: the
    // page's handlers and the sinks of the target and its ancestors run.
    HRESULT FireNativeEvent(IHTMLElement* target, IDOMEventObject* event, VARIANT_BOOL* defaultAllowed);
    HRESULT AddListener(IDispatch* target, const BStr& type, IDOMEventListener* listener,
                        VARIANT_BOOL useCapture);
    // Removes the first registration of the listener (by identity) with the
    // same useCapture; anything unknown is ignored.
    HRESULT RemoveListener(IDispatch* target, const BStr& type, IDOMEventListener* listener,
                           VARIANT_BOOL useCapture);
    // Runs the node's listeners for the event's type that the phase calls
    // (capture listeners in phase 1, the others in phases 2 and 3).
    HRESULT DispatchAtNode(IDispatch* node, IDOMEventObject* event, std::uint32_t phase);
    // Connects the sink that brings the browser's events of the target to
    // its engine listeners (once per target).
    HRESULT AttachTarget(IDispatch* target);
    HRESULT DetachTarget(IDispatch* target);
    // Releases every listener and sink and leaves the window.
    HRESULT Teardown();
    // The innermost event being dispatched; E_FAIL and null when none is.
    HRESULT CurrentEvent(IDOMEventObject** event);
    // The document context information makes its text nodes in (may be null).
    ComPtr<IXMLDOMDocument> ScratchDocument() const { return scratchDocument_; }
    bool IsTornDown() const { return !window_; }

    // The elements an event passes, outermost first, target last.
    using Path = std::vector<ComPtr<IDispatch>>;

protected:
    explicit CEventSystem(ComPtr<IHTMLWindow2> window);
    ~CEventSystem() override;

private:
    friend class CNativeEventSink;

    // A dispatch at one node for the native sink, on the dispatch stack like
    // any other (S_FALSE when refused for nesting too deep).
    HRESULT dispatchFromBrowser(IDispatch* node, IDOMEventObject* event, std::uint32_t phase);

    struct ListenerEntry {
        ComPtr<IUnknown> listener;  // identity of the listener
        bool useCapture = false;
        bool removed = false;  // set when it leaves the registry, for walks under way
    };
    using ListenerList = std::vector<std::shared_ptr<ListenerEntry>>;
    struct TargetListeners {
        ComPtr<IUnknown> target;  // keeps the key's identity alive
        std::map<std::string, ListenerList> byType;
    };

    // Keeps an event on the dispatch stack while it is dispatched.
    class DispatchScope;

    HRESULT subscribeToWindow();
    // The window is still there and the event not stopped.
    bool goesOn(IDOMEventObject2& event) const;
    std::uint32_t captureAndTarget(const Path& path, IDOMEventObject* event, IDOMEventObject2& setup,
                                   bool native);
    std::optional<bool> fireAtTarget(IDispatch* target, IDOMEventObject* event, IDOMEventObject2& setup,
                                     std::uint32_t& reached);
    std::uint32_t bubble(const Path& path, IDOMEventObject* event, IDOMEventObject2& setup,
                         std::uint32_t reached);
    bool hasListeners(IUnknown* node, const std::string& type) const;
    void forgetTarget(std::map<IUnknown*, TargetListeners>::iterator target);
    std::string logLine(IDispatch* target, IDOMEventObject* event, std::uint32_t furthestPhase, bool refused,
                        bool defaultAllowed) const;

    ComPtr<IHTMLWindow2> window_;
    ComPtr<IXMLDOMDocument> scratchDocument_;
    std::map<IUnknown*, TargetListeners> listeners_;
    std::map<IUnknown*, ComPtr<CNativeEventSink>> sinks_;
    std::vector<ComPtr<IDOMEventObject>> dispatchStack_;  // innermost last
    ComPtr<CWindowListenerForEventSystem> windowListener_;
    EventLog log_;
};
