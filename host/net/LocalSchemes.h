#pragma once
#include <string>

#include "host/net/LoadedResource.h"

// The URLs the host reads without the network: file: (through the file
// system), res: (the resources of a loaded library, named by its full path
// or its plain module name, e.g. "res://formcore.dll/XML/%23208") and
// about:blank (an empty HTML document).
namespace local_schemes {

bool Handles(const std::string& scheme);

// Reads an absolute URL of one of those schemes. The content type comes
// from the file extension, or from the resource type of a res: URL.
LoadedResource Fetch(const std::string& url);

}  // namespace local_schemes
