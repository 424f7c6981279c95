/*
 * Declares the document object for the IHTMLDocument2, 3 and 4 interfaces. It keeps a plain
 * pointer to its page and an EventListeners for its own handlers. Its holders own it through COM
 * reference counts, and its page must call close when it unloads, because page_ is not counted.
 * Until then every guarded member reaches the page through page_; afterwards they fail.
 */
#pragma once
#include "host/events/EventListeners.h"
#include "platform/browser/IHTMLDocument2.h"
#include "platform/browser/IHTMLDocument3.h"
#include "platform/browser/IHTMLDocument4.h"
#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"

class HtmlPage;

// The page's document as components and script see it. It lives as long as
// its holders do; once its page is gone its calls fail.
class CHTMLDocument final : public ComObject<IHTMLDocument2, IHTMLDocument3, IHTMLDocument4> {
public:
    // The pointer is non-null from construction until close.
    explicit CHTMLDocument(HtmlPage& page) : page_(&page) {}

    static const DispatchTable<CHTMLDocument>& Members();
    HRESULT GetIDsOfNames(const std::string& name, DISPID* id) override;
    HRESULT Invoke(DISPID id, std::uint16_t flags, const DispatchArguments& arguments,
                   Variant* result) override;

    // IHTMLDocument2
    HRESULT get_parentWindow(IHTMLWindow2** window) override;
    HRESULT get_Script(IDispatch** script) override;
    HRESULT get_body(IHTMLElement** body) override;
    HRESULT get_all(IHTMLElementCollection** all) override;
    HRESULT get_URL(BStr* url) override;
    HRESULT put_URL(const BStr& url) override;
    HRESULT get_title(BStr* title) override;
    HRESULT get_readyState(BStr* state) override;
    HRESULT createElement(const BStr& tagName, IHTMLElement** element) override;
    HRESULT createStyleSheet(const BStr& url, std::int32_t index, IDispatch** sheet) override;
    HRESULT get_activeElement(IHTMLElement** element) override;
    // IHTMLDocument3
    HRESULT getElementById(const BStr& id, IHTMLElement** element) override;
    HRESULT getElementsByTagName(const BStr& name, IHTMLElementCollection** elements) override;
    HRESULT get_documentElement(IHTMLElement** element) override;
    HRESULT get_uniqueID(BStr* id) override;
    HRESULT attachEvent(const BStr& event, IDispatch* handler, VARIANT_BOOL* attached) override;
    HRESULT detachEvent(const BStr& event, IDispatch* handler) override;
    // IHTMLDocument4
    HRESULT createEventObject(const Variant* model, IHTMLEventObj** event) override;
    HRESULT focus() override;

    // Handed out so the page can dispatch document events to the listeners attached here.
    EventListeners& listeners() { return listeners_; }
    // The page unloads: calls fail from now on.
    void close();

private:
    // Returns S_OK while the page is there, otherwise E_UNEXPECTED with error information set.
    HRESULT checkPage() const;

    // Not owned. Only close sets it to null, and every guarded member checks it first.
    HtmlPage* page_;
    // Holds attachEvent handlers and the "on…" handler properties. close empties it.
    EventListeners listeners_;
};
