/*
 * Answers calls on a top-level window's browser object by reading the window it points to. Its
 * getters and Navigate first check that pointer, which detachFromWindow clears when the window
 * goes; from then on they fail with E_UNEXPECTED.
 */
#include "host/windows/CWebBrowser.h"

#include "host/page/CHTMLDocument.h"
#include "host/page/HtmlPage.h"
#include "host/page/PageHost.h"
#include "host/windows/BrowserWindow.h"
#include "platform/com/ErrorInfo.h"

const DispatchTable<CWebBrowser>& CWebBrowser::Members()
{
    using Self = CWebBrowser;
    // Dispatch ids 1 to 3 map these names to members for callers that use late binding. get_HWND
    // and QueryService are not in the table.
    static const DispatchTable<Self> table{
        {1, "Document", dispatch::Getter(&Self::get_Document)},
        {2, "LocationURL", dispatch::Getter(&Self::get_LocationURL)},
        {3, "Navigate", dispatch::Method(&Self::Navigate)},
    };
    return table;
}

HRESULT CWebBrowser::checkWindow() const
{
    return window_ ? S_OK : error_info::Fail(E_UNEXPECTED, "the browser window is closed");
}

// Headless windows have no handle; the token names the window object, which
// is what the dialog service needs to know whose dialog it shows.
HRESULT CWebBrowser::get_HWND(std::intptr_t* window)
{
    if (!window) return E_POINTER;
    // The token is the BrowserWindow's address and has meaning only within this process.
    if (HRESULT hr = checkWindow(); FAILED(hr)) return hr;
    *window = reinterpret_cast<std::intptr_t>(window_);
    return S_OK;
}

HRESULT CWebBrowser::get_Document(IDispatch** document)
{
    // Once the pointer is valid, the out value is cleared, so it holds null on any later failure.
    // S_FALSE means the window currently shows no page.
    if (!document) return E_POINTER;
    *document = nullptr;
    if (HRESULT hr = checkWindow(); FAILED(hr)) return hr;
    if (!window_->page()) return S_FALSE;
    *document = window_->page()->documentObject().detach();
    return S_OK;
}

HRESULT CWebBrowser::get_LocationURL(BStr* url)
{
    if (!url) return E_POINTER;
    if (HRESULT hr = checkWindow(); FAILED(hr)) return hr;
    *url = BStr(window_->page() ? window_->page()->url() : std::string());
    return S_OK;
}

HRESULT CWebBrowser::Navigate(const BStr& url, const Variant*, const Variant*, const Variant* postData,
                              const Variant*)
{
    if (HRESULT hr = checkWindow(); FAILED(hr)) return hr;
    // Empty or null post data counts as none; any other data is refused with E_NOTIMPL.
    if (postData && postData->type() != VT_EMPTY && postData->type() != VT_NULL)
        return error_info::Fail(E_NOTIMPL, "Navigate: sending data with a navigation is not supported yet");
    if (!window_->page()) return error_info::Fail(E_FAIL, "Navigate: the window shows no page");
    return window_->page()->requestNavigation(url.str());
}

HRESULT CWebBrowser::QueryService(const Guid&, const IID& iid, void** object)
{
    // Every service id is answered by querying this object itself for iid.
    return QueryInterface(iid, object);
}
