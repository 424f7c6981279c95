#pragma once
#include <optional>
#include <string>

// The executable file of this process.
namespace process_image {

// Its full path; empty when the system does not tell it.
std::optional<std::string> ExecutablePath();

}  // namespace process_image
