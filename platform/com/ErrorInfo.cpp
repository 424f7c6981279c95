/*
 * Keeps one failure description per thread; Take moves it out and leaves the slot empty.
 */
#include "platform/com/ErrorInfo.h"

namespace error_info {

namespace {
thread_local std::string lastDescription;
}

void Set(std::string description)
{
    lastDescription = std::move(description);
}

void Clear()
{
    lastDescription.clear();
}

std::string Take()
{
    std::string description = std::move(lastDescription);
    // A moved-from string is unspecified, so clearing makes the next Take return empty.
    lastDescription.clear();
    return description;
}

const std::string& Peek()
{
    return lastDescription;
}

}  // namespace error_info
