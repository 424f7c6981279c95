#pragma once
#include <span>

#include "platform/com/Guid.h"
#include "platform/com/HResult.h"

// A class a component library serves through DllGetClassObject: its class id
// and the function that makes one object of it (ServerObject<T>::Create, so
// that the object keeps the library loaded).
struct ServedClass {
    CLSID clsid;
    HRESULT (*create)(const IID& iid, void** object);
};

// The classes of the library; each library defines this beside its classes.
__attribute__((visibility("hidden"))) std::span<const ServedClass> ServedClasses();
