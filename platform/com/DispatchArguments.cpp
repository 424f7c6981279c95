/*
 * Reads one argument of a by-name call as text through a VT_BSTR conversion, assigning text before
 * returning the conversion's result.
 */
#include "platform/com/DispatchArguments.h"

#include "platform/com/Variant.h"

namespace dispatch_arguments {

HRESULT Text(const DispatchArguments& arguments, std::size_t index, BStr& text)
{
    if (arguments.size() <= index) return DISP_E_BADPARAMCOUNT;
    Variant converted;
    HRESULT hr = arguments[index].changeType(VT_BSTR, converted);
    text = converted.asString();
    return hr;
}

}  // namespace dispatch_arguments
