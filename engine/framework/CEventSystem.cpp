#include "engine/framework/CEventSystem.h"

#include <algorithm>
#include <optional>
#include <string>

#include "common/ServerObject.h"
#include "engine/framework/CEventObject.h"
#include "engine/framework/CNativeEventSink.h"
#include "engine/framework/CWindowListenerForEventSystem.h"
#include "engine/framework/EventSystemRegistry.h"
#include "engine/framework/EventTable.h"
#include "engine/framework/IDOMEventListener.h"
#include "engine/framework/IDOMEventObject.h"
#include "engine/framework/IDOMEventObject2.h"
#include "platform/browser/IHTMLDocument4.h"
#include "platform/browser/IHTMLElement.h"
#include "platform/browser/IHTMLElement3.h"
#include "platform/browser/IHTMLEventObj.h"
#include "platform/browser/IHTMLWindow2.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/os/DebugOutput.h"
#include "platform/xml/dom/IXMLDOMDocument.h"

namespace {

bool IsCaptureListener(VARIANT_BOOL useCapture)
{
    return useCapture != VARIANT_FALSE;
}

// A capture listener runs only while the event descends; the others at the
// target and while it climbs back.
bool PhaseCalls(bool useCapture, std::uint32_t phase)
{
    return useCapture ? phase == DOM_EVENT_CAPTURING
                      : phase == DOM_EVENT_AT_TARGET || phase == DOM_EVENT_BUBBLING;
}

std::string TypeOf(IDOMEventObject* event)
{
    BStr type;
    event->get_type(&type);
    return type.str();
}

bool Flag(IDOMEventObject2* event, HRESULT (IDOMEventObject2::*read)(VARIANT_BOOL*))
{
    VARIANT_BOOL value = VARIANT_FALSE;
    (event->*read)(&value);
    return value != VARIANT_FALSE;
}

// From the outermost ancestor (the html element) to the target; every
// element is on it, whether or not a behaviour is attached.
CEventSystem::Path PropagationPath(IDispatch* target)
{
    CEventSystem::Path path{ComPtr<IDispatch>(target)};
    ComPtr<IHTMLElement> element = ComPtr<IDispatch>(target).query<IHTMLElement>();
    while (element) {
        ComPtr<IHTMLElement> parent;
        element->get_parentElement(parent.put());
        if (parent) path.push_back(ComPtr<IDispatch>(parent.get()));
        element = std::move(parent);
    }
    std::reverse(path.begin(), path.end());
    return path;
}

bool Bubbles(IDOMEventObject* event)
{
    VARIANT_BOOL bubbles = VARIANT_FALSE;
    event->get_bubbles(&bubbles);
    return bubbles != VARIANT_FALSE;
}

const char* PhaseName(std::uint32_t phase)
{
    switch (phase) {
        case DOM_EVENT_CAPTURING:
            return "capture";
        case DOM_EVENT_AT_TARGET:
            return "target";
        case DOM_EVENT_BUBBLING:
            return "bubble";
        default:
            return "none";
    }
}

ComPtr<IXMLDOMDocument> MakeScratchDocument()
{
    ComPtr<IXMLDOMDocument> document;
    if (FAILED(CreateInstance("Msxml2.FreeThreadedDOMDocument.4.0", document)) || !document) return nullptr;
    document->put_async(VARIANT_FALSE);
    document->put_resolveExternals(VARIANT_FALSE);
    document->put_validateOnParse(VARIANT_FALSE);
    document->put_preserveWhiteSpace(VARIANT_TRUE);
    return document;
}

}  // namespace

// The event on the dispatch stack for as long as the scope lasts.
class CEventSystem::DispatchScope {
public:
    DispatchScope(std::vector<ComPtr<IDOMEventObject>>& stack, IDOMEventObject* event) : stack_(stack)
    {
        stack_.push_back(ComPtr<IDOMEventObject>(event));
    }
    ~DispatchScope() { stack_.pop_back(); }
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;

private:
    std::vector<ComPtr<IDOMEventObject>>& stack_;
};

CEventSystem::CEventSystem(ComPtr<IHTMLWindow2> window) : window_(std::move(window)) {}

CEventSystem::~CEventSystem() = default;

HRESULT CEventSystem::Create(IHTMLWindow2* window, ComPtr<CEventSystem>& system)
{
    if (!window) return E_POINTER;
    ComPtr<CEventSystem> created = MakeObject<ServerObject<CEventSystem>>(ComPtr<IHTMLWindow2>(window));
    created->scratchDocument_ = MakeScratchDocument();
    if (HRESULT hr = created->subscribeToWindow(); FAILED(hr))
        return error_info::Fail(hr, "The window offers no events to tear its event system down with");
    created->log_.open(window);
    system = std::move(created);
    return S_OK;
}

HRESULT CEventSystem::subscribeToWindow()
{
    ComPtr<CWindowListenerForEventSystem> listener =
        MakeObject<ServerObject<CWindowListenerForEventSystem>>(*this);
    if (HRESULT hr = listener->Connect(window_.get()); FAILED(hr)) {
        listener->Disconnect();
        return hr;
    }
    windowListener_ = std::move(listener);
    return S_OK;
}

HRESULT CEventSystem::CreateEvent(const BStr&, IDOMEventObject** event)
{
    if (!event) return E_POINTER;
    *event = ComPtr<IDOMEventObject>(MakeObject<ServerObject<CEventObject>>()).detach();
    return S_OK;
}

HRESULT CEventSystem::RunDispatch(IDispatch* target, IDOMEventObject* event, VARIANT_BOOL* defaultAllowed)
{
    VARIANT_BOOL ignored = VARIANT_FALSE;
    VARIANT_BOOL& allowedOut = defaultAllowed ? *defaultAllowed : ignored;
    allowedOut = VARIANT_FALSE;
    if (!target || !event) return E_POINTER;
    const ComPtr<CEventSystem> keepSystem(this);
    const ComPtr<IDOMEventObject> keepEvent(event);

    // 1. A torn-down system dispatches nothing.
    if (!window_) return S_OK;
    ComPtr<IDOMEventObject2> setup = keepEvent.query<IDOMEventObject2>();
    if (!setup) return E_INVALIDARG;
    if (dispatchStack_.size() >= kMaxNestedDispatches) {
        debug_output::Write("event system: dispatch of \"" + TypeOf(event) + "\" refused, nested " +
                            std::to_string(dispatchStack_.size()) + " deep");
        if (const EventLog::Slot slot = log_.reserve())
            log_.complete(slot, logLine(target, event, 0, true, false));
        return S_FALSE;
    }
    const EventLog::Slot logSlot = log_.reserve();

    // 2. and 3. The target, and whether the browser raises this event itself.
    setup->put_target(target);
    const EventFlags* flags = EventTable::find(TypeOf(event));
    const bool native = flags && flags->native;

    // 4. The path from the outermost element to the target.
    const Path path = PropagationPath(target);

    // 5. to 8. On the dispatch stack: down the path, then at the target
    // through the browser for a native event, or back up for one that
    // bubbles.
    std::uint32_t furthestPhase = 0;
    std::optional<bool> nativeAllowed;
    {
        DispatchScope scope(dispatchStack_, event);
        furthestPhase = captureAndTarget(path, event, *setup, native);
        if (native)
            nativeAllowed = fireAtTarget(target, event, *setup, furthestPhase);
        else if (Bubbles(event))
            furthestPhase = bubble(path, event, *setup, furthestPhase);
    }

    // 9. Off the stack; the browser's answer for a native event, else what
    // the listeners left.
    const bool allowed = nativeAllowed ? *nativeAllowed : Flag(setup.get(), &IDOMEventObject2::get_prevented);
    if (logSlot) log_.complete(logSlot, logLine(target, event, furthestPhase, false, allowed));
    allowedOut = ToVariantBool(allowed);
    return S_OK;
}

bool CEventSystem::goesOn(IDOMEventObject2& event) const
{
    return window_ && !Flag(&event, &IDOMEventObject2::get_stopped);
}

// 6. Capture from the outermost element down, then the target itself; a
// native event reaches its target through the browser instead. The furthest
// phase reached.
std::uint32_t CEventSystem::captureAndTarget(const Path& path, IDOMEventObject* event,
                                             IDOMEventObject2& setup, bool native)
{
    std::uint32_t reached = 0;
    for (std::size_t index = 0; index < path.size() && goesOn(setup); ++index) {
        const bool atTarget = index + 1 == path.size();
        if (atTarget && native) break;
        reached = atTarget ? DOM_EVENT_AT_TARGET : DOM_EVENT_CAPTURING;
        DispatchAtNode(path[index].get(), event, reached);
    }
    return reached;
}

// 7. The browser fires a native event at the target and runs its own
// handlers and bubbling; the sinks bring it to engine listeners. Its answer,
// when it was fired.
std::optional<bool> CEventSystem::fireAtTarget(IDispatch* target, IDOMEventObject* event,
                                               IDOMEventObject2& setup, std::uint32_t& reached)
{
    ComPtr<IHTMLElement> element = ComPtr<IDispatch>(target).query<IHTMLElement>();
    if (!element || !goesOn(setup)) return std::nullopt;
    reached = DOM_EVENT_AT_TARGET;
    VARIANT_BOOL allowed = VARIANT_TRUE;
    if (FAILED(FireNativeEvent(element.get(), event, &allowed))) return std::nullopt;
    return allowed != VARIANT_FALSE;
}

// 8. Bubbling: from the target's parent up to the outermost element.
std::uint32_t CEventSystem::bubble(const Path& path, IDOMEventObject* event, IDOMEventObject2& setup,
                                   std::uint32_t reached)
{
    for (std::size_t index = path.size() - 1; index-- > 0 && goesOn(setup);) {
        reached = DOM_EVENT_BUBBLING;
        DispatchAtNode(path[index].get(), event, DOM_EVENT_BUBBLING);
    }
    return reached;
}

HRESULT CEventSystem::FireNativeEvent(IHTMLElement* target, IDOMEventObject* event,
                                      VARIANT_BOOL* defaultAllowed)
{
    if (!target || !event || !defaultAllowed) return E_POINTER;
    *defaultAllowed = VARIANT_FALSE;
    if (!window_) return S_OK;
    VARIANT_BOOL bubbles = VARIANT_FALSE;
    VARIANT_BOOL cancelable = VARIANT_FALSE;
    event->get_bubbles(&bubbles);
    event->get_cancelable(&cancelable);

    // 1. A browser event object of the target's page, told whether it climbs.
    ComPtr<IDispatch> document;
    target->get_document(document.put());
    ComPtr<IHTMLDocument4> page = document.query<IHTMLDocument4>();
    ComPtr<IHTMLElement3> firing = ComPtr<IHTMLElement>(target).query<IHTMLElement3>();
    if (!page || !firing) return error_info::Fail(E_FAIL, "The element cannot raise browser events");
    ComPtr<IHTMLEventObj> browserEvent;
    if (HRESULT hr = page->createEventObject(nullptr, browserEvent.put()); FAILED(hr)) return hr;
    browserEvent->put_cancelBubble(ToVariantBool(!bubbles));

    // 2. The browser runs its handlers and its own bubbling.
    const Variant eventObject{ComPtr<IDispatch>(browserEvent.get())};
    VARIANT_BOOL notCancelled = VARIANT_TRUE;
    if (HRESULT hr = firing->fireEvent(BStr("on" + TypeOf(event)), &eventObject, &notCancelled); FAILED(hr))
        return hr;

    // 3. Only a cancelable event can have its default action cancelled.
    *defaultAllowed = cancelable ? ToVariantBool(notCancelled != VARIANT_FALSE) : VARIANT_TRUE;
    return S_OK;
}

HRESULT CEventSystem::AddListener(IDispatch* target, const BStr& type, IDOMEventListener* listener,
                                  VARIANT_BOOL useCapture)
{
    if (!target || !listener) return E_POINTER;
    if (!window_) return S_OK;
    ComPtr<IUnknown> identity = IdentityOf(target);
    auto [found, added] = listeners_.try_emplace(identity.get());
    if (added) {
        found->second.target = identity;
        AttachTarget(target);
    }
    auto entry = std::make_shared<ListenerEntry>();
    entry->listener = IdentityOf(listener);
    entry->useCapture = IsCaptureListener(useCapture);
    found->second.byType[type.str()].push_back(std::move(entry));
    return S_OK;
}

HRESULT CEventSystem::RemoveListener(IDispatch* target, const BStr& type, IDOMEventListener* listener,
                                     VARIANT_BOOL useCapture)
{
    if (!target || !listener) return E_POINTER;
    auto found = listeners_.find(IdentityOf(target).get());
    if (found == listeners_.end()) return S_OK;
    auto list = found->second.byType.find(type.str());
    if (list == found->second.byType.end()) return S_OK;
    const ComPtr<IUnknown> listenerIdentity = IdentityOf(listener);
    ListenerList& entries = list->second;
    auto entry =
        std::find_if(entries.begin(), entries.end(), [&](const std::shared_ptr<ListenerEntry>& each) {
            return each->listener == listenerIdentity && each->useCapture == IsCaptureListener(useCapture);
        });
    if (entry == entries.end()) return S_OK;
    (*entry)->removed = true;
    entries.erase(entry);
    if (entries.empty()) found->second.byType.erase(list);
    if (found->second.byType.empty()) forgetTarget(found);
    return S_OK;
}

// A target without listeners leaves the registry and loses its sink.
void CEventSystem::forgetTarget(std::map<IUnknown*, TargetListeners>::iterator target)
{
    const ComPtr<IUnknown> identity = target->second.target;
    listeners_.erase(target);
    DetachTarget(ComPtr<IUnknown>(identity).query<IDispatch>().get());
}

HRESULT CEventSystem::DispatchAtNode(IDispatch* node, IDOMEventObject* event, std::uint32_t phase)
{
    if (!node || !event) return E_POINTER;
    const ComPtr<IDOMEventObject> keepEvent(event);
    ComPtr<IDOMEventObject2> setup = keepEvent.query<IDOMEventObject2>();
    if (!setup) return E_INVALIDARG;

    // 1. Where the event is, and in which phase.
    setup->put_eventPhase(phase);
    setup->put_currentTarget(node);

    // 2. The node's listeners of this type, in registration order. The walk
    // goes over the list as it was when the node was reached: a listener
    // added meanwhile waits for the next event, one removed meanwhile (or
    // taken away by teardown) is not called.
    if (!window_) return S_OK;
    auto found = listeners_.find(IdentityOf(node).get());
    if (found == listeners_.end()) return S_OK;
    auto list = found->second.byType.find(TypeOf(event));
    if (list == found->second.byType.end()) return S_OK;
    const ListenerList snapshot = list->second;
    for (const std::shared_ptr<ListenerEntry>& entry : snapshot) {
        if (!window_) break;
        // 3. Whether the phase calls this entry.
        if (entry->removed || !PhaseCalls(entry->useCapture, phase)) continue;
        // 4. A listener's failure stops nothing.
        ComPtr<IDOMEventListener> listener = entry->listener.query<IDOMEventListener>();
        if (listener && FAILED(listener->handleEvent(event))) error_info::Take();
    }
    return S_OK;
}

HRESULT CEventSystem::dispatchFromBrowser(IDispatch* node, IDOMEventObject* event, std::uint32_t phase)
{
    if (dispatchStack_.size() >= kMaxNestedDispatches) {
        debug_output::Write("event system: browser event \"" + TypeOf(event) + "\" refused, nested " +
                            std::to_string(dispatchStack_.size()) + " deep");
        return S_FALSE;
    }
    const ComPtr<CEventSystem> keepSystem(this);
    DispatchScope scope(dispatchStack_, event);
    return DispatchAtNode(node, event, phase);
}

bool CEventSystem::hasListeners(IUnknown* node, const std::string& type) const
{
    auto found = listeners_.find(node);
    return found != listeners_.end() && found->second.byType.count(type) != 0;
}

HRESULT CEventSystem::AttachTarget(IDispatch* target)
{
    if (!target) return E_POINTER;
    if (!window_) return S_OK;
    ComPtr<IUnknown> identity = IdentityOf(target);
    if (sinks_.count(identity.get())) return S_OK;
    ComPtr<CNativeEventSink> sink =
        MakeObject<ServerObject<CNativeEventSink>>(*this, window_, ComPtr<IDispatch>(target));
    if (HRESULT hr = sink->Connect(); FAILED(hr)) {
        sink->Disconnect();
        return hr;
    }
    sinks_.emplace(identity.get(), std::move(sink));
    return S_OK;
}

HRESULT CEventSystem::DetachTarget(IDispatch* target)
{
    if (!target) return E_POINTER;
    auto found = sinks_.find(IdentityOf(target).get());
    if (found == sinks_.end()) return S_OK;
    ComPtr<CNativeEventSink> sink = std::move(found->second);
    sinks_.erase(found);
    sink->Disconnect();
    return S_OK;
}

// Run when the window unloads. Dispatches still under way see the window
// gone and stop at their next step.
HRESULT CEventSystem::Teardown()
{
    const ComPtr<CEventSystem> keepSystem(this);
    if (!window_) return S_OK;
    ComPtr<CEventSystem> registryReference = EventSystemRegistry::Remove(IdentityOf(window_).get(), this);
    window_.reset();

    // What the registries held is let go outside the registry's lock.
    std::map<IUnknown*, TargetListeners> listeners = std::move(listeners_);
    listeners_.clear();
    for (auto& [identity, target] : listeners)
        for (auto& [type, entries] : target.byType)
            for (const std::shared_ptr<ListenerEntry>& entry : entries) entry->removed = true;
    std::map<IUnknown*, ComPtr<CNativeEventSink>> sinks = std::move(sinks_);
    sinks_.clear();
    for (auto& [identity, sink] : sinks) sink->Disconnect();
    if (ComPtr<CWindowListenerForEventSystem> listener = std::move(windowListener_)) listener->Disconnect();
    log_.close();
    return S_OK;
}

HRESULT CEventSystem::CurrentEvent(IDOMEventObject** event)
{
    if (!event) return E_POINTER;
    *event = nullptr;
    if (dispatchStack_.empty()) return E_FAIL;
    *event = ComPtr<IDOMEventObject>(dispatchStack_.back()).detach();
    return S_OK;
}

// TYPE, TARGET (its id, else its tag name), the furthest phase the event
// reached ("capture" when it was stopped on the way down, "target" for a
// native event, which the browser carries on; "refused" when dispatches
// nested too deep) and whether the default action is still allowed.
std::string CEventSystem::logLine(IDispatch* target, IDOMEventObject* event, std::uint32_t furthestPhase,
                                  bool refused, bool defaultAllowed) const
{
    std::string name = "?";
    if (ComPtr<IHTMLElement> element = ComPtr<IDispatch>(target).query<IHTMLElement>()) {
        BStr id;
        element->get_id(&id);
        if (id.isEmpty()) element->get_tagName(&id);
        name = id.str();
    }
    return TypeOf(event) + "\t" + name + "\t" + (refused ? "refused" : PhaseName(furthestPhase)) + "\t" +
           (defaultAllowed ? "allowed" : "prevented");
}
