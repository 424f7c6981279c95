#pragma once
#include <string>

#include "platform/com/HResult.h"

// Per-thread error information: a failing call leaves a description that the
// caller may fetch (and so clear) to build its message.
namespace error_info {

void Set(std::string description);
void Clear();
// The description left by the last failure on this thread, or "" when none.
// Fetching clears it.
std::string Take();
// Looks without clearing.
const std::string& Peek();

// Sets the description and returns the code: `return error_info::Fail(E_FAIL, "...")`.
inline HRESULT Fail(HRESULT code, std::string description)
{
    Set(std::move(description));
    return code;
}

}  // namespace error_info
