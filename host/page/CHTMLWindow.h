#pragma once
#include <string>
#include <vector>

#include "host/events/EventListeners.h"
#include "platform/browser/IHTMLWindow2.h"
#include "platform/browser/IHTMLWindow3.h"
#include "platform/browser/IPageDiagnostics.h"
#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/IConnectionPoint.h"

class HtmlPage;

// The page's window: its document, the event being handled, script, timers
// and messages. By name it also answers for the page's elements by id, so
// page script reaches them as globals.
class CHTMLWindow final
    : public ComObject<IHTMLWindow2, IHTMLWindow3, IConnectionPointContainer, IPageDiagnostics> {
public:
    explicit CHTMLWindow(HtmlPage& page) : page_(&page) {}

    static const DispatchTable<CHTMLWindow>& Members();
    HRESULT GetIDsOfNames(const std::string& name, DISPID* id) override;
    HRESULT Invoke(DISPID id, std::uint16_t flags, const DispatchArguments& arguments,
                   Variant* result) override;

    // IHTMLWindow2
    HRESULT get_document(IHTMLDocument2** document) override;
    HRESULT get_event(IHTMLEventObj** event) override;
    HRESULT execScript(const BStr& code, const BStr& language, Variant* result) override;
    HRESULT setTimeout(const Variant& code, std::int32_t milliseconds, const Variant* language,
                       std::int32_t* id) override;
    HRESULT clearTimeout(std::int32_t id) override;
    HRESULT alert(const BStr& message) override;
    HRESULT confirm(const BStr& message, VARIANT_BOOL* confirmed) override;
    HRESULT prompt(const BStr& message, const BStr& defaultAnswer, Variant* answer) override;
    HRESULT open(const BStr& url, const BStr& name, const BStr& features, VARIANT_BOOL replace,
                 IHTMLWindow2** window) override;
    HRESULT close() override;
    HRESULT get_dialogArguments(Variant* arguments) override;
    HRESULT navigate(const BStr& url) override;
    HRESULT get_onunload(Variant* handler) override;
    HRESULT put_onunload(const Variant& handler) override;
    HRESULT get_onload(Variant* handler) override;
    HRESULT put_onload(const Variant& handler) override;
    // IHTMLWindow3
    HRESULT attachEvent(const BStr& event, IDispatch* handler, VARIANT_BOOL* attached) override;
    HRESULT detachEvent(const BStr& event, IDispatch* handler) override;
    HRESULT showModelessDialog(const BStr& url, const Variant* arguments, const Variant* features,
                               IHTMLWindow2** dialog) override;
    // IConnectionPointContainer: the window's events (unload among them).
    HRESULT FindConnectionPoint(const IID& iid, IConnectionPoint** point) override;
    // IPageDiagnostics: the page's report channels.
    HRESULT WriteLine(const BStr& channel, const BStr& line) override;
    HRESULT IsRecording(const BStr& channel, VARIANT_BOOL* recording) override;
    HRESULT AddSource(const BStr& channel, IDiagnosticSource* source, std::int32_t* cookie) override;
    HRESULT RemoveSource(std::int32_t cookie) override;

    EventListeners& listeners() { return listeners_; }
    // The page is gone: calls fail from now on.
    void detachFromPage();

private:
    static constexpr DISPID firstNamedElementId = 0x20000000;

    HRESULT checkPage() const;

    HtmlPage* page_;
    EventListeners listeners_;
    std::vector<std::string> elementNames_;  // names of elements met as globals, by id
};
