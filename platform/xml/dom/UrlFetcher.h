#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "platform/com/HResult.h"

// Reads the bytes behind a document URL: "file:" URLs and absolute paths
// from the file system, "res://MODULE[/TYPE]/%23ID" from the resources of a
// loaded module, "http:"/"https:" through the network handler once one is
// installed. Relative URLs have no base to resolve against and fail.
class UrlFetcher {
public:
    // Fetches `url` into `bytes`; on failure returns an error with error
    // information.
    using NetworkHandler = std::function<HRESULT(std::string_view url, std::string& bytes)>;

    static HRESULT Fetch(std::string_view url, std::string& bytes);
    // Installs (or, with an empty handler, removes) the http/https fetcher.
    static void SetNetworkHandler(NetworkHandler handler);

    // The local path of a "file:" URL or absolute path; "" when it is neither.
    static std::string LocalPathOf(std::string_view url);
    static std::string PercentDecode(std::string_view text);

private:
    static HRESULT FetchFile(const std::string& path, std::string& bytes);
    static HRESULT FetchResource(std::string_view url, std::string& bytes);
};
