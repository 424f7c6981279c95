#include "pagefilter/site/CVQSite.h"

#include "pagefilter/site/FilterRegistration.h"
#include "platform/com/ErrorInfo.h"
#include "platform/os/ProcessImage.h"
#include "platform/os/registry/Registry.h"
#include "platform/os/registry/RegistryKey.h"

// A helper object let go without its site taken away still leaves.
CVQSite::~CVQSite()
{
    if (counted_) FilterRegistration::Process().leave();
}

HRESULT CVQSite::SetSite(IUnknown* site)
{
    site_ = site;
    if (site && !counted_ && ProcessIsListed()) {
        counted_ = true;
        FilterRegistration::Process().join();
    } else if (!site && counted_) {
        counted_ = false;
        FilterRegistration::Process().leave();
    }
    return S_OK;
}

HRESULT CVQSite::GetSite(const IID& iid, void** site)
{
    if (!site) return E_POINTER;
    *site = nullptr;
    return site_ ? site_->QueryInterface(iid, site) : E_FAIL;
}

// Listed: a key named as the executable's file name (without its folder)
// exists under InstallableProcesses; read afresh for each helper object.
bool CVQSite::ProcessIsListed()
{
    std::optional<std::string> path = process_image::ExecutablePath();
    if (!path) return false;
    const std::string fileName = path->substr(path->find_last_of('/') + 1);
    if (fileName.find('\\') != std::string::npos) return false;
    RegistryKey key;
    bool listed = SUCCEEDED(Registry::Process()
                                .root(RegistryRoot::LocalMachine)
                                .open(std::string(kInstallableProcessesKey) + "\\" + fileName, &key));
    error_info::Clear();
    return listed;
}
