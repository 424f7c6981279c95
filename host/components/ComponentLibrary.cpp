/*
 * Wraps one dlopen handle and reaches its entry points by name. Open resolves the library path and
 * loads it, and each call looks its symbol up with find. The entry points that take no arguments
 * share call, which supplies an error message when the library leaves none. The handle is closed
 * when the object dies unless keepLoaded has cleared it.
 */
#include "host/components/ComponentLibrary.h"

#include <dlfcn.h>

#include <cstdio>

#include "host/components/ComponentLoader.h"
#include "platform/com/ErrorInfo.h"

namespace {

using GetClassObjectFunction = HRESULT(const CLSID&, const IID&, void**);
using EntryPointFunction = HRESULT();

// Prints the code as 0x and eight upper-case hex digits. The cast to unsigned shows a negative
// failure code as its bit pattern, and 16 bytes hold the 10 characters and the terminator.
std::string HexCode(HRESULT hr)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

}  // namespace

HRESULT ComponentLibrary::Open(const std::string& library, std::unique_ptr<ComponentLibrary>* opened)
{
    std::string path = component_loader::LibraryPath(library);
    // RTLD_NOW resolves every symbol at load, so a missing dependency fails here rather than at
    // the first call. On failure *opened is left as it was.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        return error_info::Fail(E_FAIL, "Cannot load " + path + ": " + (reason ? reason : "unknown error"));
    }
    opened->reset(new ComponentLibrary(std::move(path), handle));
    return S_OK;
}

ComponentLibrary::~ComponentLibrary()
{
    if (handle_) dlclose(handle_);
}

HRESULT ComponentLibrary::getClassObject(const CLSID& clsid, const IID& iid, void** object) const
{
    GetClassObjectFunction* getClassObject = nullptr;
    HRESULT hr = find("DllGetClassObject", &getClassObject);
    // A missing DllGetClassObject gives find's E_FAIL; otherwise the library's own result is
    // returned unchanged.
    return SUCCEEDED(hr) ? getClassObject(clsid, iid, object) : hr;
}

HRESULT ComponentLibrary::canUnloadNow() const
{
    return call("DllCanUnloadNow");
}

HRESULT ComponentLibrary::registerServer() const
{
    return call("DllRegisterServer");
}

HRESULT ComponentLibrary::unregisterServer() const
{
    return call("DllUnregisterServer");
}

template <class Function>
HRESULT ComponentLibrary::find(const char* name, Function** function) const
{
    *function = reinterpret_cast<Function*>(dlsym(handle_, name));
    if (*function) return S_OK;
    return error_info::Fail(E_FAIL,
                            path_ + " has no entry point " + name + ": it is not a component library");
}

HRESULT ComponentLibrary::call(const char* name) const
{
    EntryPointFunction* entryPoint = nullptr;
    HRESULT hr = find(name, &entryPoint);
    if (FAILED(hr)) return hr;
    // Clearing first means any error information seen after the call was set by the entry point
    // itself. Only when it set none is text like "DllRegisterServer of <path> failed with 0x…"
    // added.
    error_info::Clear();
    hr = entryPoint();
    if (FAILED(hr) && error_info::Peek().empty())
        error_info::Set(std::string(name) + " of " + path_ + " failed with " + HexCode(hr));
    return hr;
}
