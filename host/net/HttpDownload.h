#pragma once
#include <string>
#include <string_view>

#include "host/net/LoadedResource.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"

// Documents fetched over http and https: the request the host makes, and
// what its answer means as a loaded document (an error status is a failed
// load).
namespace http_download {

bool Handles(const std::string& scheme);

HttpRequest GetRequest(std::string url, const NetworkSettings& settings);

// The content type comes from the Content-Type header, else from the
// extension of the final URL.
LoadedResource ToResource(HttpResponse response);

// The http(s) fetcher of the XML layer (UrlFetcher's network handler): a
// synchronous GET under the process's current settings.
HRESULT FetchBytes(std::string_view url, std::string& bytes);

}  // namespace http_download
