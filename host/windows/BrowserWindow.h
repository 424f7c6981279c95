#pragma once
#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/com/HResult.h"
#include "platform/com/Variant.h"

class CWebBrowser;
class EventLoop;
class HtmlPage;
class PageHost;
struct IObjectWithSite;

// One window of the browser: a top-level window or a modeless dialog, with
// the page it shows. Navigating replaces the page; closing unloads it.
// A top-level window has a browser object, and when it is made it creates
// the browser helper objects the registry lists (a subkey per class id
// under HKEY_LOCAL_MACHINE "Browser Helper Objects" of the shell's current
// version) and hands each the browser object as its site; the site is
// taken away again when the window goes.
class BrowserWindow {
public:
    enum class Kind { Window, Dialog };
    // What every page of the browser is given before it loads.
    struct PageSettings {
        std::optional<std::chrono::milliseconds> scriptTimeBudget;
        // How long loading a page with all its resources may take.
        std::chrono::milliseconds loadBudget{120'000};
        // The report channels each page records (vqforms run --dump).
        std::set<std::string> reportChannels;
    };

    // settings belong to the browser and outlive the window. depth: how many
    // openers stand behind the window (0 for one the user opened).
    BrowserWindow(Kind kind, std::string name, EventLoop& loop, PageHost& host, const PageSettings& settings,
                  int depth = 0);
    ~BrowserWindow();

    // Loads url into a new page (unloading the one shown), for a page whose
    // origin is `origin` ("": the user's own request). Reports a page that
    // cannot be read through the host's messages and shows an empty page.
    void show(const std::string& url, const Variant& dialogArguments = Variant(),
              const std::string& origin = "");
    // Shows an empty page (about:blank, not loaded) of the given origin: what
    // a new window holds until its page loads.
    void showBlank(const std::string& origin);
    // Whether the page last shown could be read.
    HRESULT loadResult() const { return loadResult_; }
    void close();

    Kind kind() const { return kind_; }
    int depth() const { return depth_; }
    // Navigations asked for by pages of the window while they were loading,
    // one after the other; the browser stops a page that keeps sending its
    // window on.
    int& redirects() { return redirects_; }
    const std::string& name() const { return name_; }
    bool isOpen() const { return page_ != nullptr; }
    HtmlPage* page() const { return page_.get(); }
    // Null for a dialog.
    CWebBrowser* browserObject() const { return browserObject_.get(); }
    std::size_t helperObjectCount() const { return helperObjects_.size(); }

private:
    Kind kind_;
    std::string name_;
    int depth_;
    int redirects_ = 0;
    EventLoop& loop_;
    PageHost& host_;
    const PageSettings& settings_;
    void createHelperObjects();
    void makePage(const std::string& url, const std::string& origin);
    void releaseHelperObjects();

    ComPtr<CWebBrowser> browserObject_;
    std::vector<ComPtr<IObjectWithSite>> helperObjects_;
    std::unique_ptr<HtmlPage> page_;
    HRESULT loadResult_ = S_OK;
};
