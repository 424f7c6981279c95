/*
 * Turns http(s) answers into LoadedResource values: transport failures keep their result, statuses
 * of 400 and above become failures, and other answers carry the body, final URL, content type and
 * charset. FetchBytes runs the same request and conversion synchronously, reporting failure as an
 * HRESULT with error information.
 */
#include "host/net/HttpDownload.h"

#include "platform/com/ErrorInfo.h"
#include "platform/net/CurlTransfer.h"
#include "platform/net/InternetErrors.h"
#include "platform/net/MimeTypes.h"
#include "platform/net/Url.h"

namespace {

HRESULT ResultOfStatus(long status)
{
    // Only 404 and 410 mean the document is absent; every other error status is a generic download
    // failure.
    return status == 404 || status == 410 ? INET_E_OBJECT_NOT_FOUND : INET_E_DOWNLOAD_FAILURE;
}

std::string ContentTypeOf(const HttpResponse& response)
{
    if (auto header = response.headers.find("Content-Type")) {
        std::string type = mime_types::ParseContentType(*header).type;
        if (!type.empty()) return type;
    }
    // With no header, or a header naming no type, the extension of the final URL's path decides,
    // then the unknown type.
    std::string byExtension = mime_types::FromExtension(Url::Parse(response.url).path());
    return byExtension.empty() ? std::string(mime_types::kUnknownType) : byExtension;
}

}  // namespace

bool http_download::Handles(const std::string& scheme)
{
    return scheme == "http" || scheme == "https";
}

HttpRequest http_download::GetRequest(std::string url, const NetworkSettings& settings)
{
    HttpRequest request;
    request.url = std::move(url);
    request.settings = settings;
    return request;
}

LoadedResource http_download::ToResource(HttpResponse response)
{
    if (!response.succeeded()) return LoadedResource::Failure(response.result, response.error, response.url);
    // The transfer itself worked but the server answered with an error, e.g. 503 Service
    // Unavailable, which fails with a message naming status and text.
    if (response.status >= 400) {
        std::string why = "Cannot load '" + response.url + "': HTTP " + std::to_string(response.status) +
                          " " + response.statusText;
        return LoadedResource::Failure(ResultOfStatus(response.status), why, response.url);
    }
    LoadedResource resource;
    resource.url = response.url;
    resource.contentType = ContentTypeOf(response);
    // Read from the header alone, even when the type came from the extension.
    resource.charset =
        mime_types::ParseContentType(response.headers.find("Content-Type").value_or("")).charset;
    resource.bytes = std::move(response.body);
    return resource;
}

HRESULT http_download::FetchBytes(std::string_view url, std::string& bytes)
{
    HttpRequest request = GetRequest(std::string(url), NetworkSettings::Current());
    LoadedResource resource = ToResource(CurlTransfer(std::move(request)).perform());
    // The message travels as error information alongside the returned code.
    if (!resource.succeeded()) return error_info::Fail(resource.result, resource.error);
    bytes = std::move(resource.bytes);
    return S_OK;
}
