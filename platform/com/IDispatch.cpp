#include "platform/com/IDispatch.h"

#include <cctype>

#include "platform/com/DispatchTable.h"

namespace dispatch_detail {

bool NamesEqualIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace dispatch_detail

HRESULT InvokeByName(IDispatch* object, std::string_view name, std::uint16_t flags,
                     const DispatchArguments& arguments, Variant* result)
{
    if (!object) return E_POINTER;
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = object->GetIDsOfNames(std::string(name), &id);
    if (FAILED(hr)) return hr;
    return object->Invoke(id, flags, arguments, result);
}
