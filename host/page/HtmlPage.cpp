/*
 * Runs one page: it owns the tree, the object registry, window and document objects, events,
 * behaviours and script engine, and as the tree's observer passes parse and connection notices to
 * the behaviours. load parses, reads style sheets, runs scripts, signals document ready and raises
 * the load event, settling the loop between steps. unload raises unload and drops behaviours and
 * timers. Tasks and timers put on the loop hold only the weak alive_ flag and do nothing once it
 * is cleared or gone.
 */
#include "host/page/HtmlPage.h"

#include <iostream>

#include "host/behaviors/BehaviorAttacher.h"
#include "host/css/CssImports.h"
#include "host/dom/DomElement.h"
#include "host/dom/DomProcessingInstruction.h"
#include "host/events/EventDispatcher.h"
#include "host/html/HtmlParser.h"
#include "host/loop/EventLoop.h"
#include "host/page/CHTMLDocument.h"
#include "host/page/CHTMLElement.h"
#include "host/page/CHTMLWindow.h"
#include "host/page/LocalResources.h"
#include "host/page/PageHost.h"
#include "host/page/PageObjects.h"
#include "host/script/ScriptEngine.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Variant.h"
#include "platform/net/InternetErrors.h"
#include "platform/net/Url.h"
#include "platform/text/AsciiCase.h"

namespace {

// Script elements without a type or language, or with a JavaScript one, run;
// others (templates, data blocks, other languages) are left alone.
bool IsRunnableScript(const DomElement& script)
{
    // Both tests must pass and they compare lowercased values, so type "TEXT/JavaScript" runs, but
    // type "text/javascript" with language "vbscript" does not.
    const std::string type = AsciiCase::lower(script.getAttribute("type"));
    const std::string language = AsciiCase::lower(script.getAttribute("language"));
    const bool typeOk = type.empty() || type == "text/javascript" || type == "text/jscript" ||
                        type == "application/javascript" || type == "application/x-javascript";
    const bool languageOk = language.empty() || language == "javascript" || language == "jscript";
    return typeOk && languageOk;
}

}  // namespace

// Fields are initialised in declaration order, which this list follows. script_ comes last because
// it takes window_ as its global object, so reordering the fields would hand it an unset window.
HtmlPage::HtmlPage(EventLoop& loop, std::string url)
    : loop_(loop),
      url_(std::move(url)),
      objects_(std::make_unique<PageObjects>(*this)),
      window_(MakeObject<CHTMLWindow>(*this)),
      documentObject_(MakeObject<CHTMLDocument>(*this)),
      events_(std::make_unique<EventDispatcher>(*this)),
      behaviors_(std::make_unique<BehaviorAttacher>(*this)),
      script_(std::make_unique<ScriptEngine>(ComPtr<IDispatch>(static_cast<IHTMLWindow2*>(window_.get()))))
{
    // The reporter captures this; the destructor resets script_ before the rest of the page goes.
    script_->setErrorReporter(
        [this](const std::string& message) { showMessage("script error: " + message); });
    document_.setObserver(this);
}

// Whatever outlives the page (objects held by others) is made inert first,
// then script lets go of its objects while the node objects can still
// unbind, and only then does the tree go.
HtmlPage::~HtmlPage()
{
    unload();
    *alive_ = false;
    document_.setObserver(nullptr);
    window_->detachFromPage();
    documentObject_->close();
    script_.reset();
    activeElement_.reset();
    objects_->releaseAll();
}

ComPtr<IDispatch> HtmlPage::documentObject() const
{
    return ComPtr<IDispatch>(static_cast<IHTMLDocument2*>(documentObject_.get()));
}

// The page stays in place while it loads: what its script asks of the
// browser (closing, navigating, opening windows) waits until loading ends.
void HtmlPage::load(std::string_view bytes)
{
    const EventLoop::BusyScope busy(loop_);
    loading_ = true;
    // The deadline is set here only if there is a budget and startLoadClock has not set one. A
    // 5000 ms budget started 1200 ms before load leaves 3800 ms for the load's reads.
    if (loadBudget_.count() > 0 && loadDeadline_ == std::chrono::steady_clock::time_point{})
        loadDeadline_ = std::chrono::steady_clock::now() + loadBudget_;
    HtmlParser::parseDocument(document_, bytes);
    loadStyleSheets();
    runScripts();
    loaded_ = true;
    behaviors_->sendDocumentReady();
    // The first settle runs the tasks posted up to document ready before the load event, as the
    // class's order requires.
    loop_.settle();
    events_->fireAtWindow("load");
    loop_.settle();
    loading_ = false;
}

void HtmlPage::startLoadClock(std::chrono::steady_clock::time_point started)
{
    if (loadBudget_.count() > 0) loadDeadline_ = started + loadBudget_;
}

void HtmlPage::unload()
{
    // loaded_ makes unload run once per load, so the destructor's call after an explicit unload
    // does nothing.
    if (!loaded_) return;
    loaded_ = false;
    events_->fireAtWindow("unload");
    behaviors_->detachAll();
    for (std::int32_t timer : timers_) loop_.clearTimer(timer);
    timers_.clear();
}

void HtmlPage::setActiveElement(CHTMLElement* element)
{
    activeElement_ = ComPtr<CHTMLElement>(element);
}

void HtmlPage::postTask(std::function<void()> task)
{
    loop_.post([alive = std::weak_ptr<bool>(alive_), task = std::move(task)] {
        // Both tests are needed: the flag is false from the start of the destructor, and the lock
        // fails once the page and its flag are gone.
        if (auto page = alive.lock(); page && *page) task();
    });
}

std::int32_t HtmlPage::setTimer(std::int32_t milliseconds, std::function<void()> callback)
{
    // With 1000 timers waiting, the 1001st is refused with 0.
    if (timers_.size() >= maxPendingTimers) {
        error_info::Set("the page has " + std::to_string(maxPendingTimers) + " timers waiting already");
        return 0;
    }
    // The id is shared because the loop assigns it only when setTimer returns, while the callback
    // needs it to drop itself from timers_ before running.
    auto id = std::make_shared<std::int32_t>(0);
    *id = loop_.setTimer(milliseconds,
                         [this, id, alive = std::weak_ptr<bool>(alive_), callback = std::move(callback)] {
                             auto page = alive.lock();
                             if (!page || !*page) return;
                             timers_.erase(*id);
                             callback();
                         });
    timers_.insert(*id);
    return *id;
}

void HtmlPage::clearTimer(std::int32_t id)
{
    // Only ids the page still holds are cleared, so a fired, cleared or foreign id does nothing on
    // the loop.
    if (timers_.erase(id) > 0) loop_.clearTimer(id);
}

void HtmlPage::setMessageSink(std::function<void(const std::string&)> sink)
{
    messageSink_ = std::move(sink);
}

void HtmlPage::showMessage(const std::string& message)
{
    if (host_)
        host_->showMessage(*this, message);
    else if (messageSink_)
        messageSink_(message);
    else
        std::cerr << message << '\n';
}

HRESULT HtmlPage::requestNavigation(const std::string& url)
{
    // The resolved URL is recorded even when the host refuses it; with no host the call only
    // records it and succeeds.
    requestedNavigation_ = resolve(url);
    return host_ ? host_->navigate(*this, requestedNavigation_) : S_OK;
}

std::string HtmlPage::resolve(const std::string& url) const
{
    return ResolveAgainst(url_, url);
}

std::string HtmlPage::ResolveAgainst(const std::string& base, const std::string& reference)
{
    return Url::Resolve(base, reference).value_or(reference);
}

void HtmlPage::instructionParsed(DomProcessingInstruction& instruction)
{
    behaviors_->importNamespace(instruction);
}

void HtmlPage::elementStarted(DomElement& element)
{
    behaviors_->elementStarted(element);
}

void HtmlPage::elementFinished(DomElement& element)
{
    behaviors_->elementFinished(element);
}

void HtmlPage::subtreeConnected(DomNode& root)
{
    behaviors_->subtreeConnected(root);
}

// While the page loads, what it reads shares the load's time budget; once
// that is spent the rest is skipped.
HRESULT HtmlPage::fetch(const std::string& url, std::string& bytes)
{
    std::chrono::milliseconds timeout{0};
    // Outside loading, or with no deadline, the timeout stays 0. Otherwise the time left is
    // truncated to whole milliseconds, so 0.4 ms left counts as spent and the read is refused.
    if (loading_ && loadDeadline_ != std::chrono::steady_clock::time_point{}) {
        timeout = std::chrono::duration_cast<std::chrono::milliseconds>(loadDeadline_ -
                                                                        std::chrono::steady_clock::now());
        if (timeout.count() <= 0)
            return error_info::Fail(INET_E_CONNECTION_TIMEOUT, "the page's load time of " +
                                                                   std::to_string(loadBudget_.count()) +
                                                                   " ms is spent; '" + url + "' skipped");
    }
    return host_ ? host_->fetch(url, origin(), bytes, timeout) : local_resources::Fetch(url, bytes);
}

// Linked sheets and those the page's style elements import, in document
// order; each sheet's imports follow it.
void HtmlPage::loadStyleSheets()
{
    for (DomNode* node = document_.nextInTree(&document_); node; node = node->nextInTree(&document_)) {
        DomElement* element = node->asElement();
        if (!element || element->isPrefixed()) continue;
        if (element->localName() == "style") loadImportsOf(element->innerText(), url_, 0);
        const std::string rel = AsciiCase::lower(element->getAttribute("rel"));
        // rel is matched as a lowercased substring, so "alternate stylesheet" also loads.
        if (element->localName() == "link" && rel.find("stylesheet") != std::string::npos &&
            element->hasAttribute("href"))
            loadStyleSheet(resolve(element->getAttribute("href")), 0);
    }
}

// Imports nest at most kMaxImportDepth deep, and a sheet already read is not
// read again, so a sheet that imports itself ends.
void HtmlPage::loadStyleSheet(const std::string& url, int depth)
{
    constexpr int kMaxImportDepth = 16;
    // Depths 0 to 16 are read; an import at depth 17 is dropped.
    if (depth > kMaxImportDepth) return;
    for (const StyleSheet& loaded : styleSheets_)
        if (loaded.url == url) return;
    std::string text;
    if (FAILED(fetch(url, text))) {
        showMessage("cannot read style sheet " + url + ": " + error_info::Take());
        return;
    }
    // The sheet is recorded before its imports load, so it precedes them, and a sheet that imports
    // itself finds itself already read.
    styleSheets_.push_back({url, text});
    loadImportsOf(text, url, depth + 1);
}

void HtmlPage::loadImportsOf(const std::string& css, const std::string& base, int depth)
{
    // Imports resolve against the importing sheet's URL, or the page's URL for a style element.
    for (const std::string& target : CssImports::find(css))
        loadStyleSheet(ResolveAgainst(base, target), depth);
}

// The script elements present once the page is parsed run in document
// order; a script that fails is reported and the next one runs.
void HtmlPage::runScripts()
{
    for (DomElement* script : document_.getElementsByTagName("script"))
        if (!script->isPrefixed() && IsRunnableScript(*script)) runScriptElement(*script);
}

void HtmlPage::runScriptElement(DomElement& script)
{
    Variant ignored;
    const std::string* src = script.findAttribute("src");
    if (!src) {
        script_->execute(script.innerText(), url_, 1, &ignored);
        // Take clears the script's error information so it does not linger into the next script or
        // call.
        error_info::Take();
        return;
    }
    const std::string location = resolve(*src);
    std::string code;
    if (FAILED(fetch(location, code))) {
        showMessage("script error: cannot read " + location + ": " + error_info::Take());
        return;
    }
    script_->execute(code, location, 1, &ignored);
    error_info::Take();
}
