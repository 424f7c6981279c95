#pragma once
#include "common/ServedClass.h"
#include "platform/com/ComObject.h"
#include "platform/com/IClassFactory.h"

// The class factory a component library hands out for one of its classes.
// Made as a ServerObject, it keeps the library loaded while a client holds
// it; LockServer keeps the library loaded between creations.
class CServerClassFactory : public ComObject<IClassFactory> {
public:
    explicit CServerClassFactory(const ServedClass& servedClass) : servedClass_(servedClass) {}

    // The factory of one of the library's classes, or CLASS_E_CLASSNOTAVAILABLE.
    static HRESULT GetClassObject(const CLSID& clsid, const IID& iid, void** object);

    HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) override;
    HRESULT LockServer(bool lock) override;

private:
    const ServedClass& servedClass_;
};
