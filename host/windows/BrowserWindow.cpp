#include "windows/BrowserWindow.h"

#include "page/HtmlPage.h"
#include "page/PageHost.h"
#include "platform/com/ErrorInfo.h"
#include "platform/xml/UrlFetcher.h"
#include "script/ScriptEngine.h"

namespace {

// The bytes behind a URL; a query or fragment names no part of a file.
HRESULT FetchPage(const std::string& url, std::string& bytes)
{
    if (url == "about:blank") return S_OK;
    std::string location = url;
    if (!UrlFetcher::LocalPathOf(url).empty()) location = url.substr(0, url.find_first_of("?#"));
    return UrlFetcher::Fetch(location, bytes);
}

}  // namespace

BrowserWindow::BrowserWindow(Kind kind, std::string name, EventLoop& loop, PageHost& host,
                             const PageSettings& settings)
    : kind_(kind), name_(std::move(name)), loop_(loop), host_(host), settings_(settings)
{
}

BrowserWindow::~BrowserWindow()
{
    close();
}

void BrowserWindow::show(const std::string& url, const Variant& dialogArguments)
{
    close();
    std::string bytes;
    const HRESULT fetched = FetchPage(url, bytes);
    page_ = std::make_unique<HtmlPage>(loop_, url);
    page_->setHost(&host_);
    page_->setDialogArguments(dialogArguments);
    if (settings_.scriptTimeBudget) page_->script().setTimeBudget(*settings_.scriptTimeBudget);
    if (FAILED(fetched)) host_.showMessage(*page_, "cannot read " + url + ": " + error_info::Take());
    page_->load(bytes);
}

void BrowserWindow::close()
{
    if (!page_) return;
    std::unique_ptr<HtmlPage> closing = std::move(page_);
    closing->unload();
}
