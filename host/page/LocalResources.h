#pragma once
#include <string>

#include "platform/com/HResult.h"

// Reads what a URL names without the network: file: URLs and absolute paths
// (a query or fragment names no part of a file), res: resources of loaded
// libraries, and about:blank (empty).
namespace local_resources {

HRESULT Fetch(const std::string& url, std::string& bytes);

}  // namespace local_resources
