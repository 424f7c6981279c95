/*
 * Holds one window's current page and, for a top-level window, a browser object and the helper
 * objects the registry lists. show and showBlank both unload the old page first, then build the
 * new one in makePage with the host, the shared settings and any browser object. Teardown runs the
 * other way: the page unloads, each helper's site is cleared, and the browser object is detached
 * so later calls through it fail.
 */
#include "host/windows/BrowserWindow.h"

#include "host/components/ComponentActivator.h"
#include "host/page/HtmlPage.h"
#include "host/page/PageHost.h"
#include "host/windows/CWebBrowser.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/IObjectWithSite.h"
#include "platform/os/DebugOutput.h"
#include "platform/os/registry/Registry.h"
#include "platform/os/registry/RegistryKey.h"

namespace {

constexpr std::string_view kHelperObjectsKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects";

}  // namespace
#include "host/script/ScriptEngine.h"

BrowserWindow::BrowserWindow(Kind kind, std::string name, EventLoop& loop, PageHost& host,
                             const PageSettings& settings, int depth)
    : kind_(kind), name_(std::move(name)), depth_(depth), loop_(loop), host_(host), settings_(settings)
{
    if (kind_ != Kind::Window) return;
    browserObject_ = MakeObject<CWebBrowser>(*this);
    createHelperObjects();
}

BrowserWindow::~BrowserWindow()
{
    close();
    releaseHelperObjects();
    if (browserObject_) browserObject_->detachFromWindow();
}

void BrowserWindow::createHelperObjects()
{
    RegistryKey helpers;
    std::vector<std::string> classIds;
    if (FAILED(Registry::Process().root(RegistryRoot::LocalMachine).open(kHelperObjectsKey, &helpers)) ||
        FAILED(helpers.enumerateSubkeys(&classIds))) {
        // A missing key or an unreadable list means no helpers. The pending error text is taken
        // and dropped.
        error_info::Take();
        return;
    }
    for (const std::string& classId : classIds) {
        CLSID clsid;
        ComPtr<IObjectWithSite> helper;
        if (FAILED(class_table::ClsidFromProgId(classId, &clsid)) ||
            FAILED(ComponentActivator::Process().createInstance(clsid, IObjectWithSite::iid,
                                                                helper.putVoid()))) {
            debug_output::Write("browser helper object " + classId + " not created: " + error_info::Take());
            continue;
        }
        helper->SetSite(static_cast<IWebBrowser2*>(browserObject_.get()));
        helperObjects_.push_back(std::move(helper));
    }
}

void BrowserWindow::releaseHelperObjects()
{
    // Moving the list out first leaves helperObjects_ empty while SetSite runs, so a second call
    // finds nothing. The helpers are released when the local vector ends.
    std::vector<ComPtr<IObjectWithSite>> helpers = std::move(helperObjects_);
    for (const ComPtr<IObjectWithSite>& helper : helpers) helper->SetSite(nullptr);
}

void BrowserWindow::show(const std::string& url, const Variant& dialogArguments, const std::string& origin)
{
    close();
    // Taken before the fetch, so the page's load budget includes the time spent fetching.
    const auto started = std::chrono::steady_clock::now();
    std::string bytes;
    loadResult_ = host_.fetch(url, origin, bytes, settings_.loadBudget);
    makePage(url, origin);
    page_->setDialogArguments(dialogArguments);
    page_->setLoadBudget(settings_.loadBudget);
    page_->startLoadClock(started);
    // A failed fetch is reported through the host's messages, but the page is still made and
    // loaded, so the window stays open.
    if (FAILED(loadResult_)) host_.showMessage(*page_, "cannot read " + url + ": " + error_info::Take());
    page_->load(bytes);
}

void BrowserWindow::showBlank(const std::string& origin)
{
    close();
    loadResult_ = S_OK;
    makePage("about:blank", origin);
}

// A page with no origin of its own (about:) takes that of the page that
// asked for it.
void BrowserWindow::makePage(const std::string& url, const std::string& origin)
{
    page_ = std::make_unique<HtmlPage>(loop_, url);
    page_->setHost(&host_);
    // Only about: pages adopt the asking origin, and only when it is not empty. showBlank with an
    // opener's origin gives an about:blank page of that origin.
    if (url.starts_with("about:") && !origin.empty()) page_->setOrigin(origin);
    if (browserObject_)
        page_->setBrowserObject(ComPtr<IUnknown>(static_cast<IWebBrowser2*>(browserObject_.get())));
    if (settings_.scriptTimeBudget) page_->script().setTimeBudget(*settings_.scriptTimeBudget);
    page_->diagnostics().record(settings_.reportChannels);
}

void BrowserWindow::close()
{
    if (!page_) return;
    // page_ is cleared before unload runs, so during unloading isOpen() is false and
    // Browser::windowOf no longer finds this window for the page.
    std::unique_ptr<HtmlPage> closing = std::move(page_);
    closing->unload();
}
