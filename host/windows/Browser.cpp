#include "windows/Browser.h"

#include "loop/EventLoop.h"
#include "net/UrlLoader.h"
#include "page/CHTMLWindow.h"
#include "page/HtmlPage.h"
#include "page/LocalResources.h"
#include "platform/com/ErrorInfo.h"
#include "windows/HeadlessDialogs.h"

Browser::Browser(EventLoop& loop, HeadlessDialogs& dialogs, std::function<void(const std::string&)> messages,
                 UrlLoader* loader)
    : loop_(loop), dialogs_(dialogs), messages_(std::move(messages)), loader_(loader)
{
}

Browser::~Browser()
{
    closeAll();
}

BrowserWindow& Browser::open(const std::string& url)
{
    BrowserWindow& window = add(BrowserWindow::Kind::Window, "");
    window.show(url);
    return window;
}

void Browser::closeAll()
{
    for (auto& window : windows_) window->close();
}

BrowserWindow& Browser::add(BrowserWindow::Kind kind, const std::string& name)
{
    windows_.push_back(std::make_unique<BrowserWindow>(kind, name, loop_, *this, settings_));
    return *windows_.back();
}

BrowserWindow* Browser::windowOf(const HtmlPage& page) const
{
    for (const auto& window : windows_)
        if (window->page() == &page) return window.get();
    return nullptr;
}

HRESULT Browser::returnWindow(BrowserWindow& window, ComPtr<IHTMLWindow2>* out) const
{
    if (!window.page()) return error_info::Fail(E_FAIL, "the window closed while it loaded");
    *out = ComPtr<IHTMLWindow2>(&window.page()->windowObject());
    return S_OK;
}

HRESULT Browser::fetch(const std::string& url, const std::string& referrer, std::string& bytes)
{
    if (!loader_) return local_resources::Fetch(url, bytes);
    LoadedResource loaded = loader_->load(url, referrer);
    if (FAILED(loaded.result)) return error_info::Fail(loaded.result, loaded.error);
    bytes = std::move(loaded.bytes);
    return S_OK;
}

void Browser::showMessage(HtmlPage&, const std::string& message)
{
    if (message.rfind("alert: ", 0) == 0)
        dialogs_.alert(message.substr(7));
    else
        messages_(message);
}

bool Browser::confirm(HtmlPage&, const std::string& question)
{
    return dialogs_.confirm(question);
}

std::optional<std::string> Browser::prompt(HtmlPage&, const std::string& question,
                                           const std::string& defaultAnswer)
{
    return dialogs_.prompt(question, defaultAnswer);
}

// A window with the name of an open window shows the new page there.
HRESULT Browser::openWindow(HtmlPage&, const std::string& url, const std::string& name,
                            ComPtr<IHTMLWindow2>* window)
{
    BrowserWindow* target = nullptr;
    if (!name.empty() && name != "_blank" && name != "_new")
        for (const auto& candidate : windows_)
            if (candidate->isOpen() && candidate->name() == name) target = candidate.get();
    if (!target) target = &add(BrowserWindow::Kind::Window, name);
    target->show(url);
    return returnWindow(*target, window);
}

HRESULT Browser::showModelessDialog(HtmlPage&, const std::string& url, const Variant& arguments,
                                    const std::string&, ComPtr<IHTMLWindow2>* window)
{
    BrowserWindow& dialog = add(BrowserWindow::Kind::Dialog, "");
    dialog.show(url, arguments);
    return returnWindow(dialog, window);
}

void Browser::navigate(HtmlPage& page, const std::string& url)
{
    BrowserWindow* window = windowOf(page);
    if (!window) return;
    loop_.post([this, window, &page, url] {
        if (window->page() == &page) window->show(url);
    });
}

void Browser::close(HtmlPage& page)
{
    BrowserWindow* window = windowOf(page);
    if (!window) return;
    loop_.post([window, &page] {
        if (window->page() == &page) window->close();
    });
}
