// The entry points of an in-process component library: the host finds them
// with dlsym and reaches everything else through them.
#include "common/CServerClassFactory.h"
#include "common/ServerModule.h"
#include "common/ServerRegistration.h"

#define VQ_ENTRY_POINT extern "C" __attribute__((visibility("default")))

// The factory of one of the library's classes.
VQ_ENTRY_POINT HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid, void** object)
{
    return CServerClassFactory::GetClassObject(clsid, iid, object);
}

// S_OK when the library may be unloaded: none of its objects is alive and no
// client holds a lock on it.
VQ_ENTRY_POINT HRESULT DllCanUnloadNow()
{
    return ServerModule::CanUnloadNow();
}

// Enters the library's classes in the registry.
VQ_ENTRY_POINT HRESULT DllRegisterServer()
{
    return ServerRegistration::Register();
}

// Takes out what DllRegisterServer entered.
VQ_ENTRY_POINT HRESULT DllUnregisterServer()
{
    return ServerRegistration::Unregister();
}
