#include "windows/BrowserWindow.h"

#include "page/HtmlPage.h"
#include "page/PageHost.h"
#include "platform/com/ErrorInfo.h"
#include "script/ScriptEngine.h"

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
    loadResult_ = host_.fetch(url, "", bytes);
    page_ = std::make_unique<HtmlPage>(loop_, url);
    page_->setHost(&host_);
    page_->setDialogArguments(dialogArguments);
    if (settings_.scriptTimeBudget) page_->script().setTimeBudget(*settings_.scriptTimeBudget);
    if (FAILED(loadResult_)) host_.showMessage(*page_, "cannot read " + url + ": " + error_info::Take());
    page_->load(bytes);
}

void BrowserWindow::close()
{
    if (!page_) return;
    std::unique_ptr<HtmlPage> closing = std::move(page_);
    closing->unload();
}
