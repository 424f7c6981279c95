/*
 * Reads about:, res: and file: URLs without the network. about: yields an empty HTML document for
 * blank only; res: and file: URLs are cut to the form UrlFetcher reads and fetched through it,
 * with a content type worked out from the URL rather than the bytes. Any other scheme fails as an
 * unknown protocol.
 */
#include "host/net/LocalSchemes.h"

#include <algorithm>
#include <cctype>

#include "platform/com/ErrorInfo.h"
#include "platform/net/InternetErrors.h"
#include "platform/net/MimeTypes.h"
#include "platform/net/Url.h"
#include "platform/text/AsciiCase.h"
#include "platform/xml/dom/UrlFetcher.h"

namespace {

struct ResourceType {
    std::string_view name;
    std::string_view contentType;
};

// Resource type segments, matched case-insensitively; anything else falls back to the extension,
// then to text/html.
constexpr ResourceType kResourceTypes[] = {
    {"HTML", "text/html"}, {"XML", "text/xml"},  {"CSS", "text/css"}, {"JS", "application/javascript"},
    {"PNG", "image/png"},  {"GIF", "image/gif"},
};

// res://MODULE[/TYPE]/%23ID: the type is the segment before the id;
// without one the resource is HTML.
std::string ResourceContentType(const Url& url)
{
    std::string_view path(url.path());
    // For 'mod.dll/CSS/%2312' the last slash splits off the id, beforeId is 'mod.dll/CSS' and the
    // type is 'CSS'. For 'mod.dll/%2312' beforeId is 'mod.dll', its rfind gives npos, and npos + 1
    // wraps to 0, so the whole module name is taken as the type and matches nothing.
    std::size_t idSlash = path.rfind('/');
    std::string_view beforeId = path.substr(0, idSlash == std::string_view::npos ? 0 : idSlash);
    std::string_view type = beforeId.substr(beforeId.rfind('/') + 1);
    for (const ResourceType& known : kResourceTypes)
        if (AsciiCase::equalIgnoringCase(known.name, type)) return std::string(known.contentType);
    std::string byExtension = mime_types::FromExtension(path);
    return byExtension.empty() ? "text/html" : byExtension;
}

std::string FileContentType(const Url& url)
{
    std::string byExtension = mime_types::FromExtension(url.path());
    return byExtension.empty() ? std::string(mime_types::kUnknownType) : byExtension;
}

// The URL as UrlFetcher reads it: no fragment, and for files no query.
std::string FetchableForm(const std::string& url, const Url& parsed)
{
    std::string text = url.substr(0, url.find('#'));
    if (parsed.hasScheme("file")) text = text.substr(0, text.find('?'));
    return text;
}

LoadedResource FetchThroughUrlFetcher(const std::string& url, const Url& parsed, std::string contentType)
{
    LoadedResource resource;
    resource.url = url;
    HRESULT hr = UrlFetcher::Fetch(FetchableForm(url, parsed), resource.bytes);
    // The fetcher's error information is taken into the failure's message.
    if (FAILED(hr)) return LoadedResource::Failure(hr, error_info::Take(), url);
    resource.contentType = std::move(contentType);
    return resource;
}

LoadedResource FetchAbout(const std::string& url, const Url& parsed)
{
    // Only about:blank exists; any other about: page fails as not found.
    if (parsed.path() != "blank")
        return LoadedResource::Failure(INET_E_RESOURCE_NOT_FOUND,
                                       "Cannot load '" + url + "': no such about: page", url);
    LoadedResource blank;
    blank.url = url;
    blank.contentType = "text/html";
    return blank;
}

}  // namespace

bool local_schemes::Handles(const std::string& scheme)
{
    return scheme == "file" || scheme == "res" || scheme == "about";
}

LoadedResource local_schemes::Fetch(const std::string& url)
{
    Url parsed = Url::Parse(url);
    if (parsed.hasScheme("about")) return FetchAbout(url, parsed);
    if (parsed.hasScheme("res")) return FetchThroughUrlFetcher(url, parsed, ResourceContentType(parsed));
    if (parsed.hasScheme("file")) return FetchThroughUrlFetcher(url, parsed, FileContentType(parsed));
    return LoadedResource::Failure(INET_E_UNKNOWN_PROTOCOL, "Cannot load '" + url + "': not a local URL",
                                   url);
}
