#pragma once
#include <cstddef>

#include "platform/com/BStr.h"
#include "platform/com/IDispatch.h"

// Reading the arguments of a by-name call.
namespace dispatch_arguments {

// The argument at index as text: DISP_E_BADPARAMCOUNT when it is missing,
// the conversion's failure when it has no text form.
HRESULT Text(const DispatchArguments& arguments, std::size_t index, BStr& text);

}  // namespace dispatch_arguments
