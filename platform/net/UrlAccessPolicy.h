#pragma once
#include <string_view>

// Which pages may read which URLs: a page that came over http or https may
// not read the local file system (file: URLs); a local page may read
// anything.
namespace url_access_policy {

bool MayRead(std::string_view pageUrl, std::string_view targetUrl);

}  // namespace url_access_policy
