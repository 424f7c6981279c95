#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/framework/CEventSystem.h"
#include "engine/framework/IDOMEventListener.h"
#include "engine/framework/IDOMEventObject.h"
#include "engine/framework/IXFormsElement.h"
#include "platform/browser/IElementBehaviorSite.h"
#include "platform/browser/IElementBehaviorSiteOM.h"
#include "platform/browser/IHTMLElement.h"
#include "platform/com/ComPtr.h"

struct IXFormsModel;

// What every XForms element behaviour keeps and does, whatever its element:
// the attachment to its HTML element, its model, its events. The element's
// class (through CXFormsElement or CXFormsContextElement) answers for the
// interfaces and hands their calls here; the internal operations are
// virtual so that each element kind replaces what it does differently.
class XFormsElementBase {
public:
    // The HTML element, once the page reported content ready.
    IHTMLElement* htmlElement() const { return element_.get(); }
    bool isReady() const { return ready_; }

    // The element's model, looked up once (see GetModel); empty without one.
    ComPtr<IXFormsModel> model();

    // Page script hands functions as listeners: each handler gets one
    // listener object, so that removing it finds what adding registered.
    HRESULT AddScriptListener(const BStr& type, IDispatch* handler, VARIANT_BOOL useCapture);
    HRESULT RemoveScriptListener(const BStr& type, IDispatch* handler, VARIANT_BOOL useCapture);

protected:
    XFormsElementBase() = default;
    virtual ~XFormsElementBase();

    // The behaviour as the page knows it: its primary interface.
    virtual IXFormsElement* self() = 0;

    // The browser's notifications.
    HRESULT InitBehavior(IElementBehaviorSite* site);
    HRESULT NotifyBehavior(std::int32_t event);
    HRESULT DetachBehavior();

    // Event target members, through the window's event system.
    HRESULT AddEventListener(const BStr& type, IDOMEventListener* listener, VARIANT_BOOL useCapture);
    HRESULT RemoveEventListener(const BStr& type, IDOMEventListener* listener, VARIANT_BOOL useCapture);
    HRESULT DispatchEventEx(IDispatch* source, IDOMEventObject* event, VARIANT_BOOL* defaultAllowed);

    // Element members.
    HRESULT GetModel(IDispatch** model);
    HRESULT CreateEvent(const BStr& type, IDOMEventObject** event);
    virtual HRESULT PreRelease();
    // The element's XML Events listener: the element itself, registered at
    // its observer for the event its attributes name. Registering again
    // first removes the registration held, so that the element is never
    // registered twice.
    virtual HRESULT Register();
    virtual HRESULT UnRegister();
    // IDOMEventListener: what the element's XML Events attributes ask for
    // when its event arrives.
    virtual HRESULT HandleEvent(IDOMEventObject* event);
    // An XML Events attribute of the element: in the XML Events namespace
    // under any prefix the page declares (the listener element reads them
    // without a prefix).
    virtual std::optional<std::string> xmlEventsAttribute(std::string_view localName) const;
    // "propagate" and "defaultAction": what happens to the event after it
    // reached the element, whatever the target filter says.
    void ApplyEventFlowAttributes(IDOMEventObject* event);
    // The target filter: true without "target", else when its IDREF names
    // the event's target.
    bool TargetFilterPasses(IDOMEventObject* event);
    // Runs a handler given as "javascript:" and script text, or as "#" and
    // the id of an element that listens, and gives its result; nothing when
    // the text names nothing that can run.
    std::optional<HRESULT> RunHandler(const std::string& handler, IDOMEventObject* event);

    // Internal operations, in the order the lifecycle calls them.
    virtual void ResetBindingState() {}
    virtual HRESULT OnDocumentReady();
    virtual HRESULT OnContentReady();
    virtual HRESULT OnDetach() { return S_OK; }
    virtual HRESULT RunDefaultAction(const BStr& type, IDOMEventObject* event);
    // The element found its model, or is about to let go of it.
    virtual void OnModelFound() {}
    virtual void OnModelLost() {}

    // The attribute's text when the page specified it.
    std::optional<std::string> attribute(std::string_view name) const;
    // The window's event system, taken on first use.
    CEventSystem* eventSystem();
    void clearReady() { ready_ = false; }
    void setReady() { ready_ = true; }
    void releaseModel();

private:
    struct ScriptListener {
        std::string type;
        ComPtr<IUnknown> handler;  // identity of the script function
        bool useCapture;
        ComPtr<IDOMEventListener> listener;
    };

    ComPtr<IElementBehaviorSite> site_;
    ComPtr<IElementBehaviorSiteOM> siteObjectModel_;
    ComPtr<IHTMLElement> element_;
    ComPtr<IXFormsModel> model_;
    bool ready_ = false;
    ComPtr<CEventSystem> eventSystem_;
    std::vector<ScriptListener> scriptListeners_;
    // The XML Events registration: the observer while registered, and the
    // event and phase it was registered for.
    ComPtr<IHTMLElement> observer_;
    std::string listenedEvent_;
    bool listensInCapture_ = false;
};
