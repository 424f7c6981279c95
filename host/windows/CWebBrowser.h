#pragma once
#include "platform/browser/IWebBrowser2.h"
#include "platform/com/ComObject.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/IServiceProvider.h"

class BrowserWindow;

// The browser object of one top-level window: what its helper objects and
// its pages' behaviours reach as the browser (the window token, the
// document shown, navigation). It is its own service provider. Once its
// window is gone its calls fail.
class CWebBrowser final : public ComObject<DispatchObject<CWebBrowser, IWebBrowser2>, IServiceProvider> {
public:
    explicit CWebBrowser(BrowserWindow& window) : window_(&window) {}

    static const DispatchTable<CWebBrowser>& Members();

    HRESULT get_HWND(std::intptr_t* window) override;
    HRESULT get_Document(IDispatch** document) override;
    HRESULT get_LocationURL(BStr* url) override;
    HRESULT Navigate(const BStr& url, const Variant* flags, const Variant* targetFrame,
                     const Variant* postData, const Variant* headers) override;
    HRESULT QueryService(const Guid& service, const IID& iid, void** object) override;

    void detachFromWindow() { window_ = nullptr; }

private:
    HRESULT checkWindow() const;

    BrowserWindow* window_;
};
