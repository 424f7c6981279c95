#include "page/HtmlPage.h"

#include <iostream>

#include "behaviors/BehaviorAttacher.h"
#include "dom/DomElement.h"
#include "dom/DomProcessingInstruction.h"
#include "events/EventDispatcher.h"
#include "html/AsciiCase.h"
#include "html/HtmlParser.h"
#include "page/CHTMLDocument.h"
#include "page/CHTMLElement.h"
#include "page/CHTMLWindow.h"
#include "page/PageObjects.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Variant.h"
#include "platform/xml/UrlFetcher.h"
#include "script/ScriptEngine.h"

namespace {

// Script elements without a type or language, or with a JavaScript one, run;
// others (templates, data blocks, other languages) are left alone.
bool IsRunnableScript(const DomElement& script)
{
    const std::string type = AsciiCase::lower(script.getAttribute("type"));
    const std::string language = AsciiCase::lower(script.getAttribute("language"));
    const bool typeOk = type.empty() || type == "text/javascript" || type == "text/jscript" ||
                        type == "application/javascript" || type == "application/x-javascript";
    const bool languageOk = language.empty() || language == "javascript" || language == "jscript";
    return typeOk && languageOk;
}

// A relative src is read from the page's folder; URLs with a scheme and
// absolute paths are read as they are.
std::string ResolveAgainst(const std::string& pageUrl, const std::string& src)
{
    if (src.find(':') != std::string::npos || (!src.empty() && src.front() == '/')) return src;
    const std::string pagePath = UrlFetcher::LocalPathOf(pageUrl);
    const std::size_t slash = pagePath.rfind('/');
    if (slash == std::string::npos) return src;
    return pagePath.substr(0, slash + 1) + src;
}

}  // namespace

HtmlPage::HtmlPage(std::string url)
    : url_(std::move(url)),
      objects_(std::make_unique<PageObjects>(*this)),
      window_(MakeObject<CHTMLWindow>(*this)),
      documentObject_(MakeObject<CHTMLDocument>(*this)),
      events_(std::make_unique<EventDispatcher>(*this)),
      behaviors_(std::make_unique<BehaviorAttacher>(*this)),
      script_(std::make_unique<ScriptEngine>(ComPtr<IDispatch>(static_cast<IHTMLWindow2*>(window_.get()))))
{
    script_->setErrorReporter([this](const std::string& message) { showMessage("script error: " + message); });
    document_.setObserver(this);
}

// Whatever outlives the page (objects held by others) is made inert first,
// then script lets go of its objects while the node objects can still
// unbind, and only then does the tree go.
HtmlPage::~HtmlPage()
{
    unload();
    document_.setObserver(nullptr);
    window_->close();
    documentObject_->close();
    postedTasks_.clear();
    timers_.clear();
    script_.reset();
    activeElement_.reset();
    objects_->releaseAll();
}

ComPtr<IDispatch> HtmlPage::documentObject() const
{
    return ComPtr<IDispatch>(static_cast<IHTMLDocument2*>(documentObject_.get()));
}

void HtmlPage::load(std::string_view bytes)
{
    HtmlParser::parseDocument(document_, bytes);
    runScripts();
    loaded_ = true;
    behaviors_->sendDocumentReady();
    runPostedTasks();
    events_->fireAtWindow("load");
    runPostedTasks();
}

void HtmlPage::unload()
{
    if (!loaded_) return;
    loaded_ = false;
    events_->fireAtWindow("unload");
    behaviors_->detachAll();
    postedTasks_.clear();
    timers_.clear();
}

void HtmlPage::setActiveElement(CHTMLElement* element)
{
    activeElement_ = ComPtr<CHTMLElement>(element);
}

void HtmlPage::postTask(std::function<void()> task)
{
    postedTasks_.push_back(std::move(task));
}

// Tasks posted while tasks run are run too, in the order they were posted.
void HtmlPage::runPostedTasks()
{
    for (std::size_t next = 0; next < postedTasks_.size(); ++next) {
        std::function<void()> task = std::move(postedTasks_[next]);
        task();
    }
    postedTasks_.clear();
}

std::int32_t HtmlPage::setTimer(std::int32_t milliseconds, std::function<void()> callback)
{
    const std::int32_t id = nextTimerId_++;
    timers_.emplace(clock_ + std::max<std::int32_t>(milliseconds, 0), Timer{id, std::move(callback)});
    return id;
}

void HtmlPage::clearTimer(std::int32_t id)
{
    for (auto timer = timers_.begin(); timer != timers_.end(); ++timer) {
        if (timer->second.id != id) continue;
        timers_.erase(timer);
        return;
    }
}

void HtmlPage::advanceClock(std::int64_t milliseconds)
{
    const std::int64_t until = clock_ + std::max<std::int64_t>(milliseconds, 0);
    while (!timers_.empty() && timers_.begin()->first <= until) {
        auto due = timers_.begin();
        clock_ = due->first;
        std::function<void()> callback = std::move(due->second.callback);
        timers_.erase(due);
        callback();
        runPostedTasks();
    }
    clock_ = until;
}

void HtmlPage::setMessageSink(std::function<void(const std::string&)> sink)
{
    messageSink_ = std::move(sink);
}

void HtmlPage::showMessage(const std::string& message)
{
    if (messageSink_)
        messageSink_(message);
    else
        std::cerr << message << '\n';
}

void HtmlPage::requestNavigation(std::string url)
{
    requestedNavigation_ = std::move(url);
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
        error_info::Take();
        return;
    }
    const std::string location = ResolveAgainst(url_, *src);
    std::string code;
    if (FAILED(UrlFetcher::Fetch(location, code))) {
        showMessage("script error: cannot read " + location + ": " + error_info::Take());
        return;
    }
    script_->execute(code, location, 1, &ignored);
    error_info::Take();
}
