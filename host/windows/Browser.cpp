/*
 * Keeps every window in the order it was made and acts as host to their pages. Requests from pages
 * are checked at once: origin access through url_access_policy, then nesting depth and window
 * count. Loading, navigating and closing are posted through whenIdle to run when the event loop is
 * idle, and each task rechecks its window before acting. The alive_ flag is cleared by the
 * destructor before the windows close, which keeps tasks posted from then on from running.
 */
#include "host/windows/Browser.h"

#include "host/loop/EventLoop.h"
#include "host/net/UrlLoader.h"
#include "host/page/CHTMLWindow.h"
#include "host/page/HtmlPage.h"
#include "host/page/LocalResources.h"
#include "host/windows/HeadlessDialogs.h"
#include "platform/com/ErrorInfo.h"
#include "platform/net/UrlAccessPolicy.h"

Browser::Browser(EventLoop& loop, HeadlessDialogs& dialogs, std::function<void(const std::string&)> messages,
                 UrlLoader* loader)
    : loop_(loop), dialogs_(dialogs), messages_(std::move(messages)), loader_(loader)
{
}

Browser::~Browser()
{
    *alive_ = false;
    closeAll();
}

BrowserWindow& Browser::open(const std::string& url)
{
    BrowserWindow& window = add(BrowserWindow::Kind::Window, "");
    window.show(url);
    loop_.settle();
    return window;
}

void Browser::closeAll()
{
    for (auto& window : windows_) window->close();
}

BrowserWindow& Browser::add(BrowserWindow::Kind kind, const std::string& name, int depth)
{
    // Windows are held by unique_ptr, so each keeps its address as the vector grows. Nothing here
    // removes a window, which lets idle tasks hold raw pointers and references to them.
    windows_.push_back(std::make_unique<BrowserWindow>(kind, name, loop_, *this, settings_, depth));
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

void Browser::whenIdle(std::function<void()> task)
{
    // The task holds only a weak reference. It runs only if the flag still exists and is still
    // true.
    loop_.postWhenIdle([alive = std::weak_ptr<bool>(alive_), task = std::move(task)] {
        if (auto browser = alive.lock(); browser && *browser) task();
    });
}

HRESULT Browser::mayOpen(const HtmlPage& opener, const std::string& url, const char* what) const
{
    if (!url_access_policy::MayRead(opener.origin(), url))
        return error_info::Fail(E_ACCESSDENIED, std::string(what) + ": access denied: the page '" +
                                                    opener.origin() + "' may not open '" + url + "'");
    const BrowserWindow* window = windowOf(opener);
    // The opener window's depth bounds nesting. A page in a window at depth 8 can open nothing
    // more, so opened windows reach depth 8 at most.
    if (window && window->depth() >= maxOpenerDepth)
        return error_info::Fail(E_ACCESSDENIED,
                                std::string(what) + ": windows opened by pages nest at most " +
                                    std::to_string(maxOpenerDepth) + " deep; '" + url + "' not opened");
    if (windows_.size() > maxWindows)
        return error_info::Fail(E_ACCESSDENIED, std::string(what) + ": pages may open at most " +
                                                    std::to_string(maxWindows) + " windows; '" + url +
                                                    "' not opened");
    return S_OK;
}

HRESULT Browser::fetch(const std::string& url, const std::string& referrer, std::string& bytes,
                       std::chrono::milliseconds timeout)
{
    // Without a loader, the access check happens here before local resources are read. With one,
    // the loader is given the referrer and applies its own rules.
    if (!loader_) {
        if (!url_access_policy::MayRead(referrer, url))
            return error_info::Fail(E_ACCESSDENIED,
                                    "Access denied: the page '" + referrer + "' may not read '" + url + "'");
        return local_resources::Fetch(url, bytes);
    }
    LoadedResource loaded = loader_->load(url, referrer, {}, timeout);
    if (FAILED(loaded.result)) return error_info::Fail(loaded.result, loaded.error);
    bytes = std::move(loaded.bytes);
    return S_OK;
}

void Browser::showMessage(HtmlPage&, const std::string& message)
{
    // A message starting with "alert: " goes to the dialogs without that 7-character prefix, so
    // "alert: hi" shows "hi". Every other message goes to the messages callback.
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

// A window with the name of an open window shows the new page there, when
// the opener may see the page it shows now.
HRESULT Browser::openWindow(HtmlPage& opener, const std::string& url, const std::string& name,
                            ComPtr<IHTMLWindow2>* window)
{
    if (HRESULT hr = mayOpen(opener, url, "window.open"); FAILED(hr)) return hr;
    BrowserWindow* target = nullptr;
    // An empty name, "_blank" or "_new" always makes a new window. Any other name reuses the last
    // open window with that name, since the loop does not stop at the first match.
    if (!name.empty() && name != "_blank" && name != "_new")
        for (const auto& candidate : windows_)
            if (candidate->isOpen() && candidate->name() == name) target = candidate.get();
    // Reusing a window needs read access from the opener's origin to the page it shows now. isOpen
    // guarantees that the page exists.
    if (target && !url_access_policy::MayRead(opener.origin(), target->page()->origin()))
        return error_info::Fail(E_ACCESSDENIED, "window.open: access denied: the page '" + opener.origin() +
                                                    "' may not reach the window '" + name + "'");
    if (!target) {
        const BrowserWindow* openerWindow = windowOf(opener);
        // A new window sits one level below its opener's window, or at depth 1 when the opener has
        // none. It shows a blank page of the opener's origin until the idle task loads url.
        target = &add(BrowserWindow::Kind::Window, name, openerWindow ? openerWindow->depth() + 1 : 1);
        target->showBlank(opener.origin());
    }
    whenIdle([target, url, origin = opener.origin()] {
        if (target->isOpen()) target->show(url, Variant(), origin);
    });
    return returnWindow(*target, window);
}

HRESULT Browser::showModelessDialog(HtmlPage& opener, const std::string& url, const Variant& arguments,
                                    const std::string&, ComPtr<IHTMLWindow2>* window)
{
    if (HRESULT hr = mayOpen(opener, url, "showModelessDialog"); FAILED(hr)) return hr;
    const BrowserWindow* openerWindow = windowOf(opener);
    BrowserWindow& dialog =
        add(BrowserWindow::Kind::Dialog, "", openerWindow ? openerWindow->depth() + 1 : 1);
    dialog.showBlank(opener.origin());
    // The dialog is captured by reference, which stays valid because windows_ keeps every window.
    // The arguments are copied into the task for the later load.
    whenIdle([&dialog, url, arguments, origin = opener.origin()] {
        if (dialog.isOpen()) dialog.show(url, arguments, origin);
    });
    return returnWindow(dialog, window);
}

// A navigation asked for while the page loads counts as a redirection; a
// window that is sent on too often in a row stays where it is.
HRESULT Browser::navigate(HtmlPage& page, const std::string& url)
{
    if (!url_access_policy::MayRead(page.origin(), url))
        return error_info::Fail(E_ACCESSDENIED, "navigate: access denied: the page '" + page.origin() +
                                                    "' may not go to '" + url + "'");
    BrowserWindow* window = windowOf(page);
    // A page not shown in any window has nowhere to go, so the request is accepted and dropped.
    if (!window) return S_OK;
    // A navigation from a page that has finished loading resets the count. Each one asked for
    // during loading adds to it, so the 21st in a row fails with E_ABORT.
    if (!page.isLoading())
        window->redirects() = 0;
    else if (++window->redirects() > maxRedirects)
        return error_info::Fail(E_ABORT, "navigate: the window was sent on more than " +
                                             std::to_string(maxRedirects) +
                                             " times in a row while loading; '" + url + "' not followed");
    // Skipped if the window has moved on to another page since the request. There the page is only
    // compared by address, never used.
    whenIdle([window, &page, url, origin = page.origin()] {
        if (window->page() == &page) window->show(url, Variant(), origin);
    });
    return S_OK;
}

void Browser::close(HtmlPage& page)
{
    BrowserWindow* window = windowOf(page);
    if (!window) return;
    // As in navigate, the window closes only if it still shows the page that asked.
    whenIdle([window, &page] {
        if (window->page() == &page) window->close();
    });
}
