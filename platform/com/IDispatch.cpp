/*
 * Resolves a member name to its DISPID, then invokes it; a lookup failure is returned unchanged
 * and Invoke is not called.
 */
#include "platform/com/IDispatch.h"

#include "platform/com/DispatchTable.h"
#include "platform/text/AsciiCase.h"

HRESULT InvokeByName(IDispatch* object, std::string_view name, std::uint16_t flags,
                     const DispatchArguments& arguments, Variant* result)
{
    if (!object) return E_POINTER;
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = object->GetIDsOfNames(std::string(name), &id);
    if (FAILED(hr)) return hr;
    return object->Invoke(id, flags, arguments, result);
}
