/*
 * Serves class factories. GetClassObject looks up the requested class id in ServedClasses and
 * wraps that entry in a counted factory. The factory's CreateInstance calls the entry's creation
 * function, and its LockServer changes the module's lock count.
 */
#include "common/CServerClassFactory.h"

#include "common/ServerModule.h"
#include "common/ServerObject.h"
#include "platform/com/ErrorInfo.h"

HRESULT CServerClassFactory::GetClassObject(const CLSID& clsid, const IID& iid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    for (const ServedClass& servedClass : ServedClasses()) {
        // The first entry with a matching id wins. The factory keeps a reference to the entry, so
        // the entry must outlive the factory.
        if (servedClass.clsid == clsid)
            return MakeObject<ServerObject<CServerClassFactory>>(servedClass)->QueryInterface(iid, object);
    }
    return error_info::Fail(CLASS_E_CLASSNOTAVAILABLE,
                            ServerModule::Path() + " serves no class " + clsid.toString());
}

HRESULT CServerClassFactory::CreateInstance(IUnknown*, const IID& iid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    return servedClass_.create(iid, object);
}

HRESULT CServerClassFactory::LockServer(bool lock)
{
    if (lock)
        ServerModule::Lock();
    else
        ServerModule::Unlock();
    return S_OK;
}
