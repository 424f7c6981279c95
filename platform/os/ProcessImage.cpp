#include "platform/os/ProcessImage.h"

#include <unistd.h>

#include <climits>

namespace process_image {

std::optional<std::string> ExecutablePath()
{
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    // A path that fills the buffer may have been cut short.
    if (length <= 0 || length == static_cast<ssize_t>(sizeof path)) return std::nullopt;
    return std::string(path, static_cast<std::size_t>(length));
}

}  // namespace process_image
