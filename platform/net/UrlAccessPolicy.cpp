/*
 * Parses both URLs and refuses only one case: an http or https page reading a file: URL.
 */
#include "platform/net/UrlAccessPolicy.h"

#include "platform/net/Url.h"

bool url_access_policy::MayRead(std::string_view pageUrl, std::string_view targetUrl)
{
    Url page = Url::Parse(pageUrl);
    bool remotePage = page.hasScheme("http") || page.hasScheme("https");
    return !(remotePage && Url::Parse(targetUrl).hasScheme("file"));
}
