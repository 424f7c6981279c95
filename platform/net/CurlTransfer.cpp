/*
 * Drives one libcurl easy transfer. The constructor builds the handle from the HttpRequest, the
 * static callbacks collect header lines and body into response_, and finish or failed turns the
 * outcome into an HttpResponse. The object must stay where it is while curl runs, because the
 * callbacks get its this pointer and the error buffer is one of its members. A failure becomes an
 * HRESULT from a fixed table, plus a message that names the URL.
 */
#include "platform/net/CurlTransfer.h"

#include <algorithm>
#include <cctype>

#include "platform/net/InternetErrors.h"
#include "platform/text/AsciiCase.h"

namespace {

// libcurl's global state is made once, before the first handle; it stays
// for the life of the process.
void EnsureCurlReady()
{
    // The function-local static makes curl_global_init run once, on first use, even across
    // threads; its result is not checked here.
    static const CURLcode ready = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)ready;
}

struct CurlCodeResult {
    CURLcode code;
    HRESULT result;
};

// Codes not listed here map to INET_E_DOWNLOAD_FAILURE in ResultOf.
constexpr CurlCodeResult kCurlCodeResults[] = {
    {CURLE_UNSUPPORTED_PROTOCOL, INET_E_UNKNOWN_PROTOCOL},
    {CURLE_URL_MALFORMAT, INET_E_INVALID_URL},
    {CURLE_COULDNT_RESOLVE_PROXY, INET_E_RESOURCE_NOT_FOUND},
    {CURLE_COULDNT_RESOLVE_HOST, INET_E_RESOURCE_NOT_FOUND},
    {CURLE_COULDNT_CONNECT, INET_E_CANNOT_CONNECT},
    {CURLE_OPERATION_TIMEDOUT, INET_E_CONNECTION_TIMEOUT},
    {CURLE_TOO_MANY_REDIRECTS, INET_E_REDIRECT_FAILED},
    {CURLE_SSL_CONNECT_ERROR, INET_E_SECURITY_PROBLEM},
    {CURLE_PEER_FAILED_VERIFICATION, INET_E_SECURITY_PROBLEM},
    {CURLE_SSL_CERTPROBLEM, INET_E_SECURITY_PROBLEM},
    {CURLE_ABORTED_BY_CALLBACK, E_ABORT},
    {CURLE_OUT_OF_MEMORY, E_OUTOFMEMORY},
};

// Strips a whole run of CR and LF, so "HTTP/1.1 200 OK\r\n" becomes "HTTP/1.1 200 OK".
std::string_view WithoutLineEnd(std::string_view line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    return line;
}

}  // namespace

CurlTransfer::CurlTransfer(HttpRequest request) : request_(std::move(request))
{
    EnsureCurlReady();
    easy_ = curl_easy_init();
    // When the handle cannot be created it stays null, and perform reports CURLE_FAILED_INIT.
    if (easy_) configure();
}

CurlTransfer::~CurlTransfer()
{
    if (easy_) curl_easy_cleanup(easy_);
    // headerList_ may be null; freeing a null list does nothing.
    curl_slist_free_all(headerList_);
}

HttpResponse CurlTransfer::perform()
{
    if (!easy_) return failed(CURLE_FAILED_INIT);
    return finish(curl_easy_perform(easy_));
}

HttpResponse CurlTransfer::finish(CURLcode code)
{
    if (code != CURLE_OK) return failed(code);
    char* effectiveUrl = nullptr;
    curl_easy_getinfo(easy_, CURLINFO_EFFECTIVE_URL, &effectiveUrl);
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &response_.status);
    // A substituted address stands for the URL asked for, unless the answer
    // came from elsewhere after a redirect.
    const bool redirected = effectiveUrl && address_ != effectiveUrl;
    response_.url = redirected ? effectiveUrl : request_.url;
    // response_ is moved out, so finish gives a full answer only once.
    return std::move(response_);
}

void CurlTransfer::configure()
{
    // Kept so that finish can tell a substitute address from a redirect.
    address_ = request_.settings.addressOf(request_.url);
    curl_easy_setopt(easy_, CURLOPT_URL, address_.c_str());
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    // A member buffer, so it lives as long as the handle.
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorBuffer_);
    curl_easy_setopt(easy_, CURLOPT_USERAGENT, request_.settings.userAgent().c_str());
    // An empty string makes curl offer every encoding it supports and decode the body.
    curl_easy_setopt(easy_, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &CurlTransfer::ReceiveBody);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &CurlTransfer::ReceiveHeader);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    // Basic authentication is used only when a user is given; the password may be empty.
    if (!request_.user.empty()) {
        curl_easy_setopt(easy_, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        curl_easy_setopt(easy_, CURLOPT_USERNAME, request_.user.c_str());
        curl_easy_setopt(easy_, CURLOPT_PASSWORD, request_.password.c_str());
    }
    configureMethod();
    configureHeaders();
    configureLimits();
}

// GET and HEAD send no body; any other method sends the request's body
// (possibly empty) as POST does.
void CurlTransfer::configureMethod()
{
    // The comparisons are exact; open upper-cases the well-known methods, so "get" arrives here as
    // "GET".
    if (request_.method == "GET") {
        curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
        return;
    }
    if (request_.method == "HEAD") {
        curl_easy_setopt(easy_, CURLOPT_NOBODY, 1L);
        return;
    }
    // The size is given explicitly so that bodies with zero bytes are sent in full. POSTFIELDS
    // does not copy the data, and request_ keeps it alive.
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_.body.size()));
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, request_.body.data());
    if (request_.method != "POST") curl_easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, request_.method.c_str());
}

// The body goes at once: no waiting for a "100 Continue" that a server may
// never send.
void CurlTransfer::configureHeaders()
{
    for (const auto& [name, value] : request_.headers.fields())
        headerList_ = curl_slist_append(headerList_, (name + ": " + value).c_str());
    // An empty "Expect:" removes curl's own Expect field; an Expect field the caller set is left
    // alone.
    if (!request_.headers.contains("Expect")) headerList_ = curl_slist_append(headerList_, "Expect:");
    curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headerList_);
}

void CurlTransfer::configureLimits()
{
    const NetworkSettings& settings = request_.settings;
    // Negative values are clamped to 0. For curl, a total of 0 means no limit and a connect
    // timeout of 0 means curl's default.
    curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::max<std::int64_t>(settings.connectTimeoutMilliseconds, 0)));
    curl_easy_setopt(easy_, CURLOPT_TIMEOUT_MS,
                     static_cast<long>(std::max<std::int64_t>(settings.totalTimeoutMilliseconds, 0)));
    // With no redirects allowed, a 3xx answer is returned as it stands.
    curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, settings.maxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, settings.maxRedirects);
    // ReceiveBody also checks this limit as the data arrives.
    if (settings.maxResponseBytes > 0)
        curl_easy_setopt(easy_, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(settings.maxResponseBytes));
}

HttpResponse CurlTransfer::failed(CURLcode code)
{
    HttpResponse failure;
    // An oversized body takes precedence, because the callback's stop surfaces as curl's generic
    // write error.
    failure.result = bodyTooLarge_ ? INET_E_DOWNLOAD_FAILURE : ResultOf(code);
    failure.error = "Cannot load '" + request_.url + "': " + describe(code);
    failure.url = request_.url;
    return failure;
}

std::string CurlTransfer::describe(CURLcode code) const
{
    // Example: with a limit of 1000 the message reads "the answer is larger than the limit of 1000
    // bytes". Next comes curl's error buffer, which is more specific than the generic text for the
    // code.
    if (bodyTooLarge_ || code == CURLE_FILESIZE_EXCEEDED)
        return "the answer is larger than the limit of " +
               std::to_string(request_.settings.maxResponseBytes) + " bytes";
    if (code == CURLE_TOO_MANY_REDIRECTS)
        return "more than " + std::to_string(request_.settings.maxRedirects) + " redirects (" + errorBuffer_ +
               ")";
    if (errorBuffer_[0] != '\0') return errorBuffer_;
    return curl_easy_strerror(code);
}

HRESULT CurlTransfer::ResultOf(CURLcode code)
{
    for (const CurlCodeResult& known : kCurlCodeResults)
        if (known.code == code) return known.result;
    return INET_E_DOWNLOAD_FAILURE;
}

// Each answer of a redirect chain starts with its status line; only the
// last answer's fields are kept.
void CurlTransfer::startAnswer(std::string_view statusLine)
{
    // Clearing here also drops the fields of interim answers; the status code itself comes from
    // CURLINFO_RESPONSE_CODE.
    response_.headers.clear();
    std::size_t codeStart = statusLine.find(' ');
    // Example: for "HTTP/1.1 404 Not Found", codeStart is 8, textStart is 12 and statusText is
    // "Not Found"; "HTTP/2 200" has no second space, so its text is empty.
    std::size_t textStart =
        codeStart == std::string_view::npos ? codeStart : statusLine.find(' ', codeStart + 1);
    response_.statusText =
        textStart == std::string_view::npos ? "" : std::string(statusLine.substr(textStart + 1));
}

void CurlTransfer::receiveHeaderLine(std::string_view line)
{
    line = WithoutLineEnd(line);
    // The status line is recognised whatever its case; the blank line that ends the fields is
    // skipped.
    if (AsciiCase::startsWithIgnoringCase(line, "http/"))
        startAnswer(line);
    else if (!line.empty())
        response_.headers.addLine(line);
}

std::size_t CurlTransfer::ReceiveBody(char* data, std::size_t size, std::size_t count, void* self)
{
    auto& transfer = *static_cast<CurlTransfer*>(self);
    std::size_t bytes = size * count;
    std::size_t limit = transfer.request_.settings.maxResponseBytes;
    // Example: with a limit of 1000, 900 bytes stored and 200 arriving, 1100 > 1000 stops the
    // transfer, even though part of the chunk would fit.
    if (limit > 0 && transfer.response_.body.size() + bytes > limit) {
        transfer.bodyTooLarge_ = true;
        return CURL_WRITEFUNC_ERROR;
    }
    transfer.response_.body.append(data, bytes);
    return bytes;
}

std::size_t CurlTransfer::ReceiveHeader(char* data, std::size_t size, std::size_t count, void* self)
{
    static_cast<CurlTransfer*>(self)->receiveHeaderLine(std::string_view(data, size * count));
    // Reporting every byte as taken means header handling never stops a transfer.
    return size * count;
}
