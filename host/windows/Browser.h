#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "page/PageHost.h"
#include "windows/BrowserWindow.h"

class EventLoop;
class HeadlessDialogs;
class UrlLoader;

// The browser program's windows: the first one opened by its owner, the
// windows and dialogs its pages open, in the order they were opened. Pages
// reach it as their host; navigation and closing wait until the page's
// current script has returned.
class Browser final : public PageHost {
public:
    // With a loader, pages and their resources come through it (network,
    // MIME filters, access rules); without one only local URLs can be read.
    Browser(EventLoop& loop, HeadlessDialogs& dialogs, std::function<void(const std::string&)> messages,
            UrlLoader* loader = nullptr);
    ~Browser();

    // The time each script run of its pages may take (default: the script
    // engine's).
    void setScriptTimeBudget(std::chrono::milliseconds budget) { settings_.scriptTimeBudget = budget; }
    BrowserWindow& open(const std::string& url);
    const std::vector<std::unique_ptr<BrowserWindow>>& windows() const { return windows_; }
    void closeAll();

    HRESULT fetch(const std::string& url, const std::string& referrer, std::string& bytes) override;
    void showMessage(HtmlPage& page, const std::string& message) override;
    bool confirm(HtmlPage& page, const std::string& question) override;
    std::optional<std::string> prompt(HtmlPage& page, const std::string& question,
                                      const std::string& defaultAnswer) override;
    HRESULT openWindow(HtmlPage& opener, const std::string& url, const std::string& name,
                       ComPtr<IHTMLWindow2>* window) override;
    HRESULT showModelessDialog(HtmlPage& opener, const std::string& url, const Variant& arguments,
                               const std::string& features, ComPtr<IHTMLWindow2>* window) override;
    void navigate(HtmlPage& page, const std::string& url) override;
    void close(HtmlPage& page) override;

private:
    BrowserWindow& add(BrowserWindow::Kind kind, const std::string& name);
    BrowserWindow* windowOf(const HtmlPage& page) const;
    HRESULT returnWindow(BrowserWindow& window, ComPtr<IHTMLWindow2>* out) const;

    EventLoop& loop_;
    HeadlessDialogs& dialogs_;
    std::function<void(const std::string&)> messages_;
    UrlLoader* loader_;
    BrowserWindow::PageSettings settings_;
    std::vector<std::unique_ptr<BrowserWindow>> windows_;
};
