#pragma once
#include <memory>
#include <string>

#include "platform/com/Guid.h"
#include "platform/com/HResult.h"

// A component library opened with dlopen, and calls to its entry points:
// DllGetClassObject, DllCanUnloadNow, DllRegisterServer, DllUnregisterServer.
// A library without the entry point a call needs fails with error
// information that names it.
class ComponentLibrary {
public:
    // Opens a library by path, or by file name in the program's folder.
    static HRESULT Open(const std::string& library, std::unique_ptr<ComponentLibrary>* opened);

    ComponentLibrary(const ComponentLibrary&) = delete;
    ComponentLibrary& operator=(const ComponentLibrary&) = delete;
    // Closes the library, unless it was told to stay loaded.
    ~ComponentLibrary();

    const std::string& path() const { return path_; }

    HRESULT getClassObject(const CLSID& clsid, const IID& iid, void** object) const;
    // S_OK when the library says it may be unloaded.
    HRESULT canUnloadNow() const;
    HRESULT registerServer() const;
    HRESULT unregisterServer() const;

    // Leaves the library loaded for the rest of the process: objects of it
    // may still be alive.
    void keepLoaded() { handle_ = nullptr; }

private:
    ComponentLibrary(std::string path, void* handle) : path_(std::move(path)), handle_(handle) {}

    template <class Function>
    HRESULT find(const char* name, Function** function) const;
    // Calls an entry point that takes nothing; a failure without a reason gets one.
    HRESULT call(const char* name) const;

    std::string path_;
    void* handle_;
};
