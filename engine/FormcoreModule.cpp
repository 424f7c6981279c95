// The entry points of formcore as an in-process component library.
#include "platform/com/ClassTable.h"

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid,
                                                                           void** object)
{
    return class_table::GetClassObject(clsid, iid, object);
}
