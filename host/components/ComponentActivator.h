#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "host/components/ComponentLibrary.h"
#include "platform/com/ComPtr.h"
#include "platform/com/IClassFactory.h"

// Creates objects by class id or program id. A class registered under
// HKEY_CLASSES_ROOT comes from the library its InprocServer32 names: the
// library is loaded at first use and asked for the class's factory
// (DllGetClassObject). Other classes come from the process's class table:
// the platform's own, such as "Msxml2.DOMDocument.4.0", and those of
// libraries loaded otherwise.
//
// A library stays loaded while objects of it live: unloadUnusedLibraries()
// asks each one (DllCanUnloadNow) and unloads those that may go.
class ComponentActivator {
public:
    ComponentActivator() = default;
    ComponentActivator(const ComponentActivator&) = delete;
    ComponentActivator& operator=(const ComponentActivator&) = delete;
    // Unloads the libraries that may go; the others stay loaded for the rest of the process.
    ~ComponentActivator();

    // The activator of the process; it lasts until the process ends.
    static ComponentActivator& Process();

    HRESULT createInstance(const CLSID& clsid, const IID& iid, void** object);
    // Creates by program id (or "{…}" class id text) and asks for T.
    template <class T>
    HRESULT createInstance(std::string_view progId, ComPtr<T>& object)
    {
        CLSID clsid;
        HRESULT hr = classIdOf(progId, &clsid);
        return SUCCEEDED(hr) ? createInstance(clsid, T::iid, object.putVoid()) : hr;
    }
    // The class a program id names: the registry's answer, else the class table's.
    HRESULT classIdOf(std::string_view progId, CLSID* clsid);

    // Unloads each library that says it may go; returns how many went.
    std::size_t unloadUnusedLibraries();

private:
    // The class factory from the library at `path`, loading the library when needed.
    HRESULT classFactoryOf(const std::string& path, const CLSID& clsid, ComPtr<IClassFactory>* factory);
    ComponentLibrary* loadedLibrary(const std::string& path) const;

    std::mutex lock_;
    std::vector<std::unique_ptr<ComponentLibrary>> libraries_;
};
