#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/dom/DomDocument.h"
#include "host/dom/DomTreeObserver.h"
#include "host/page/PageDiagnostics.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Variant.h"

class BehaviorAttacher;
class EventLoop;
class CHTMLDocument;
#include "host/page/CHTMLElement.h"
class CHTMLWindow;
class EventDispatcher;
class PageHost;
class PageObjects;
class ScriptEngine;
struct IDispatch;

// One page in one window: its tree, the objects components and script
// reach it through, its behaviours, events and script. Its tasks and timers
// run on the window's event loop; those still pending when the page goes are
// dropped. Everything runs on the loop's thread.
//
// Loading goes in the order behaviours rely on: the page is parsed (each
// element of an imported namespace gets its behaviour as it starts, and
// content ready when its content ends); the page's scripts run in document
// order; every behaviour is told document ready; posted tasks run; the
// window's load event is raised. Unloading raises the window's unload event,
// then detaches every behaviour.
class HtmlPage : private DomTreeObserver {
public:
    explicit HtmlPage(EventLoop& loop, std::string url = "about:blank");
    ~HtmlPage();
    HtmlPage(const HtmlPage&) = delete;
    HtmlPage& operator=(const HtmlPage&) = delete;

    void load(std::string_view bytes);
    void unload();
    bool isLoaded() const { return loaded_; }
    // True from the start of load until it returns (its scripts, document
    // ready, the load event).
    bool isLoading() const { return loading_; }

    const std::string& url() const { return url_; }
    // Whose page this is for access checks: the URL it came from, or for a
    // page with none of its own (about:blank) the origin of the page that
    // opened it.
    const std::string& origin() const { return origin_.empty() ? url_ : origin_; }
    void setOrigin(std::string origin) { origin_ = std::move(origin); }
    // How long loading the page and its resources may take in all (zero:
    // no bound); a resource that cannot be read in the time left is
    // reported and skipped.
    void setLoadBudget(std::chrono::milliseconds budget) { loadBudget_ = budget; }
    // The budget counts from `started` (the window began reading the page)
    // rather than from the start of load.
    void startLoadClock(std::chrono::steady_clock::time_point started);
    DomDocument& document() { return document_; }
    PageObjects& objects() { return *objects_; }
    BehaviorAttacher& behaviors() { return *behaviors_; }
    EventDispatcher& events() { return *events_; }
    ScriptEngine& script() { return *script_; }
    CHTMLWindow& windowObject() { return *window_; }
    CHTMLDocument& htmlDocument() { return *documentObject_; }
    ComPtr<IDispatch> documentObject() const;

    ComPtr<CHTMLElement> activeElement() const { return activeElement_; }
    void setActiveElement(CHTMLElement* element);

    EventLoop& loop() { return loop_; }
    // The report channels of the run, which components write to through the window.
    PageDiagnostics& diagnostics() { return diagnostics_; }
    // Runs after the current call has returned, on the loop, unless the page
    // is gone by then.
    void postTask(std::function<void()> task);
    // A timer of the page, cleared when the page unloads. A page has at most
    // maxPendingTimers waiting; past that setTimer refuses (0, with error
    // information).
    static constexpr std::size_t maxPendingTimers = 1000;
    std::int32_t setTimer(std::int32_t milliseconds, std::function<void()> callback);
    void clearTimer(std::int32_t id);
    bool hasPendingTimers() const { return !timers_.empty(); }

    // The browser around the page (not owned; null: a page on its own).
    PageHost* host() const { return host_; }
    void setHost(PageHost* host) { host_ = host; }
    // Where alerts and script errors go without a host (default: standard error).
    void setMessageSink(std::function<void(const std::string&)> sink);
    void showMessage(const std::string& message);

    // A navigation asked for by the page (document.URL, navigate), resolved
    // against the page's URL: the host follows it once the page's script has
    // returned; a page on its own only records it. Fails when the host
    // refuses it.
    HRESULT requestNavigation(const std::string& url);
    const std::string& requestedNavigation() const { return requestedNavigation_; }
    // A relative URL of the page made absolute against the page's own.
    std::string resolve(const std::string& url) const;
    // reference made absolute against base, as browsers resolve URLs.
    static std::string ResolveAgainst(const std::string& base, const std::string& reference);

    // The bytes behind a URL of the page, through its host when it has one.
    HRESULT fetch(const std::string& url, std::string& bytes);

    // The style sheets the page links and imports, read when it loaded, in
    // the order they apply (a headless page keeps them for a live view).
    struct StyleSheet {
        std::string url;
        std::string text;
    };
    const std::vector<StyleSheet>& styleSheets() const { return styleSheets_; }

    // The browser object of the window showing the page (null: none); its
    // behaviours' sites offer it as a service.
    const ComPtr<IUnknown>& browserObject() const { return browserObject_; }
    void setBrowserObject(ComPtr<IUnknown> browser) { browserObject_ = std::move(browser); }

    // The arguments a dialog was opened with (window.dialogArguments).
    const Variant& dialogArguments() const { return dialogArguments_; }
    void setDialogArguments(Variant arguments) { dialogArguments_ = std::move(arguments); }

private:
    void instructionParsed(DomProcessingInstruction& instruction) override;
    void elementStarted(DomElement& element) override;
    void elementFinished(DomElement& element) override;
    void subtreeConnected(DomNode& root) override;

    void loadStyleSheets();
    void loadStyleSheet(const std::string& url, int depth);
    void loadImportsOf(const std::string& css, const std::string& base, int depth);
    void runScripts();
    void runScriptElement(DomElement& script);

    EventLoop& loop_;
    PageDiagnostics diagnostics_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::string url_;
    DomDocument document_;
    std::unique_ptr<PageObjects> objects_;
    ComPtr<CHTMLWindow> window_;
    ComPtr<CHTMLDocument> documentObject_;
    std::unique_ptr<EventDispatcher> events_;
    std::unique_ptr<BehaviorAttacher> behaviors_;
    std::unique_ptr<ScriptEngine> script_;
    ComPtr<CHTMLElement> activeElement_;
    std::set<std::int32_t> timers_;  // pending timers of the page
    PageHost* host_ = nullptr;
    ComPtr<IUnknown> browserObject_;
    std::vector<StyleSheet> styleSheets_;
    Variant dialogArguments_;
    std::function<void(const std::string&)> messageSink_;
    std::string requestedNavigation_;
    std::string origin_;
    std::chrono::milliseconds loadBudget_{0};
    std::chrono::steady_clock::time_point loadDeadline_{};
    bool loaded_ = false;
    bool loading_ = false;
};
