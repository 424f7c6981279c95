#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/page/PageHost.h"
#include "host/windows/BrowserWindow.h"

class EventLoop;
class HeadlessDialogs;
class UrlLoader;

// The browser program's windows: the first one opened by its owner, the
// windows and dialogs its pages open, in the order they were opened. Pages
// reach it as their host; navigation, closing and the loading of the windows
// they open wait until the loop is idle (no page loading, no action of the
// user in progress), so no page loads inside another's script and none goes
// while its own code runs. A window a page opens shows an empty page of the
// opener's origin until then. Pages may open at most maxWindows windows in
// all, nested at most maxOpenerDepth openers deep, and a window follows at
// most maxRedirects navigations in a row that its pages ask for while they
// load.
class Browser final : public PageHost {
public:
    // With a loader, pages and their resources come through it (network,
    // MIME filters, access rules); without one only local URLs can be read.
    static constexpr std::size_t maxWindows = 64;
    static constexpr int maxOpenerDepth = 8;
    static constexpr int maxRedirects = 20;

    Browser(EventLoop& loop, HeadlessDialogs& dialogs, std::function<void(const std::string&)> messages,
            UrlLoader* loader = nullptr);
    ~Browser();

    // The time each script run of its pages may take (default: the script
    // engine's).
    void setScriptTimeBudget(std::chrono::milliseconds budget) { settings_.scriptTimeBudget = budget; }
    // How long loading one page with its resources may take (zero: no bound).
    void setLoadBudget(std::chrono::milliseconds budget) { settings_.loadBudget = budget; }
    // The report channels its pages record for components to write to.
    void recordReportChannels(std::set<std::string> channels)
    {
        settings_.reportChannels = std::move(channels);
    }
    // Opens a window on url as the user asks, and settles the loop.
    BrowserWindow& open(const std::string& url);
    const std::vector<std::unique_ptr<BrowserWindow>>& windows() const { return windows_; }
    void closeAll();

    HRESULT fetch(const std::string& url, const std::string& referrer, std::string& bytes,
                  std::chrono::milliseconds timeout) override;
    void showMessage(HtmlPage& page, const std::string& message) override;
    bool confirm(HtmlPage& page, const std::string& question) override;
    std::optional<std::string> prompt(HtmlPage& page, const std::string& question,
                                      const std::string& defaultAnswer) override;
    HRESULT openWindow(HtmlPage& opener, const std::string& url, const std::string& name,
                       ComPtr<IHTMLWindow2>* window) override;
    HRESULT showModelessDialog(HtmlPage& opener, const std::string& url, const Variant& arguments,
                               const std::string& features, ComPtr<IHTMLWindow2>* window) override;
    HRESULT navigate(HtmlPage& page, const std::string& url) override;
    void close(HtmlPage& page) override;

private:
    BrowserWindow& add(BrowserWindow::Kind kind, const std::string& name, int depth = 0);
    // S_OK, or why the opener may not open another window on url.
    HRESULT mayOpen(const HtmlPage& opener, const std::string& url, const char* what) const;
    // Runs task when the loop is idle, unless the browser is gone by then.
    void whenIdle(std::function<void()> task);
    BrowserWindow* windowOf(const HtmlPage& page) const;
    HRESULT returnWindow(BrowserWindow& window, ComPtr<IHTMLWindow2>* out) const;

    EventLoop& loop_;
    HeadlessDialogs& dialogs_;
    std::function<void(const std::string&)> messages_;
    UrlLoader* loader_;
    BrowserWindow::PageSettings settings_;
    std::vector<std::unique_ptr<BrowserWindow>> windows_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
