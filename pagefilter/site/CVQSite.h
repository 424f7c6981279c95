#pragma once
#include "platform/com/ComObject.h"
#include "platform/com/Guid.h"
#include "platform/com/IObjectWithSite.h"

inline constexpr CLSID CLSID_VQSite{
    0x131B9EE4, 0x11DB, 0x4DFA, {0x88, 0x83, 0x18, 0xAD, 0xAB, 0x30, 0x80, 0x29}};

// The page filter's browser helper object. The browser gives it a site
// when a window starts and takes it away when the window goes; in a
// process whose executable is listed under the page filter's
// "InstallableProcesses", it joins the process's FilterRegistration while
// it has a site, so the MIME filters are installed while any window of the
// process has one. It does nothing else with the browser.
class CVQSite : public ComObject<IObjectWithSite> {
public:
    static constexpr std::string_view kInstallableProcessesKey =
        "SOFTWARE\\Tarvik\\DAzere Vuvezi\\InstallableProcesses";

    ~CVQSite();

    HRESULT SetSite(IUnknown* site) override;
    HRESULT GetSite(const IID& iid, void** site) override;

private:
    static bool ProcessIsListed();

    ComPtr<IUnknown> site_;
    bool counted_ = false;
};
