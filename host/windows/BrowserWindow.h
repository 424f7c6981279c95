#pragma once
#include <chrono>
#include <memory>
#include <optional>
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
    };

    // settings belong to the browser and outlive the window.
    BrowserWindow(Kind kind, std::string name, EventLoop& loop, PageHost& host, const PageSettings& settings);
    ~BrowserWindow();

    // Loads url into a new page (unloading the one shown). Reports a page
    // that cannot be read through the host's messages and shows an empty page.
    void show(const std::string& url, const Variant& dialogArguments = Variant());
    // Whether the page last shown could be read.
    HRESULT loadResult() const { return loadResult_; }
    void close();

    Kind kind() const { return kind_; }
    const std::string& name() const { return name_; }
    bool isOpen() const { return page_ != nullptr; }
    HtmlPage* page() const { return page_.get(); }
    // Null for a dialog.
    CWebBrowser* browserObject() const { return browserObject_.get(); }
    std::size_t helperObjectCount() const { return helperObjects_.size(); }

private:
    Kind kind_;
    std::string name_;
    EventLoop& loop_;
    PageHost& host_;
    const PageSettings& settings_;
    void createHelperObjects();
    void releaseHelperObjects();

    ComPtr<CWebBrowser> browserObject_;
    std::vector<ComPtr<IObjectWithSite>> helperObjects_;
    std::unique_ptr<HtmlPage> page_;
    HRESULT loadResult_ = S_OK;
};
