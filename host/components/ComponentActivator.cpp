/*
 * Turns a program id or class id into an object. createInstance asks RegisteredClasses for the
 * class's in-process library: an error is returned as is, S_FALSE sends the class to
 * CoCreateInstance, and otherwise classFactoryOf, under lock_, reuses or loads the library and
 * takes the class's factory. libraries_ holds each library opened, at most one per path.
 * unloadUnusedLibraries drops those whose canUnloadNow gives S_OK.
 */
#include "host/components/ComponentActivator.h"

#include "host/components/ComponentLoader.h"
#include "host/components/RegisteredClasses.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ErrorInfo.h"

ComponentActivator::~ComponentActivator()
{
    unloadUnusedLibraries();
    for (const auto& library : libraries_) library->keepLoaded();
}

ComponentActivator& ComponentActivator::Process()
{
    // Made with new and never deleted, so the destructor never runs for this instance.
    static ComponentActivator* activator = new ComponentActivator;
    return *activator;
}

HRESULT ComponentActivator::createInstance(const CLSID& clsid, const IID& iid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    std::string library;
    HRESULT hr = RegisteredClasses::InprocServerOf(clsid, &library);
    if (FAILED(hr)) return hr;
    // S_FALSE is the case where no in-process library is registered for the class.
    if (hr == S_FALSE) return CoCreateInstance(clsid, nullptr, CLSCTX_ALL, iid, object);
    ComPtr<IClassFactory> factory;
    hr = classFactoryOf(component_loader::LibraryPath(library), clsid, &factory);
    return SUCCEEDED(hr) ? factory->CreateInstance(nullptr, iid, object) : hr;
}

HRESULT ComponentActivator::classIdOf(std::string_view progId, CLSID* clsid)
{
    // Text that parses as a GUID is used directly, with no lookup.
    if (auto parsed = Guid::parse(progId)) {
        *clsid = *parsed;
        return S_OK;
    }
    HRESULT hr = RegisteredClasses::ClassIdOf(progId, clsid);
    // Only when the registry answers S_FALSE is the class table asked.
    return hr == S_FALSE ? class_table::ClsidFromProgId(progId, clsid) : hr;
}

std::size_t ComponentActivator::unloadUnusedLibraries()
{
    std::lock_guard guard(lock_);
    std::size_t before = libraries_.size();
    std::erase_if(libraries_, [](const auto& library) { return library->canUnloadNow() == S_OK; });
    // The error info is cleared after the checks.
    error_info::Clear();
    return before - libraries_.size();
}

// The factory is taken while the activator is locked: from then on the
// library counts it as alive and says it may not be unloaded.
HRESULT ComponentActivator::classFactoryOf(const std::string& path, const CLSID& clsid,
                                           ComPtr<IClassFactory>* factory)
{
    std::lock_guard guard(lock_);
    ComponentLibrary* library = loadedLibrary(path);
    std::unique_ptr<ComponentLibrary> opened;
    // A library missing from libraries_ is opened into `opened`. It is kept only if its factory is
    // obtained; otherwise it is destroyed on return.
    HRESULT hr = library ? S_OK : ComponentLibrary::Open(path, &opened);
    if (opened) library = opened.get();
    if (SUCCEEDED(hr)) hr = library->getClassObject(clsid, IClassFactory::iid, factory->putVoid());
    // The error is prefixed with the class id, for example "Class {…}: " followed by the taken
    // error text.
    if (FAILED(hr)) return error_info::Fail(hr, "Class " + clsid.toString() + ": " + error_info::Take());
    if (opened) libraries_.push_back(std::move(opened));
    return S_OK;
}

ComponentLibrary* ComponentActivator::loadedLibrary(const std::string& path) const
{
    for (const auto& library : libraries_) {
        // The path must match exactly, as a string.
        if (library->path() == path) return library.get();
    }
    return nullptr;
}
