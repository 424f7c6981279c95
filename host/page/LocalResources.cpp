/*
 * Clears the output, then reads through UrlFetcher.
 */
#include "host/page/LocalResources.h"

#include "platform/xml/dom/UrlFetcher.h"

namespace local_resources {

HRESULT Fetch(const std::string& url, std::string& bytes)
{
    bytes.clear();
    if (url == "about:blank") return S_OK;
    std::string location = url;
    // For a local path the query or fragment is cut: "a.htm?x#y" reads "a.htm".
    if (!UrlFetcher::LocalPathOf(url).empty()) location = url.substr(0, url.find_first_of("?#"));
    return UrlFetcher::Fetch(location, bytes);
}

}  // namespace local_resources
