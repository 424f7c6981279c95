/*
 * Resolves a URL against a base, refuses unsupported schemes and reads the access policy forbids,
 * fetches the document, then settles its type and runs a MIME filter. load does all of this
 * synchronously on the caller; loadAsync sends http(s) through the CurlMultiDriver and posts local
 * and refused loads to the event loop, so every completion comes later from the loop. pending_
 * maps each asynchronous load to its completion and, for http(s), its transfer id; deliver removes
 * the entry before running the completion, and cancel or destruction removes entries so their
 * completions never run.
 */
#include "host/net/UrlLoader.h"

#include <iostream>

#include "host/loop/EventLoop.h"
#include "host/net/CInternetSession.h"
#include "host/net/HttpDownload.h"
#include "host/net/LocalSchemes.h"
#include "host/net/MimeFilterPass.h"
#include "platform/com/ErrorInfo.h"
#include "platform/net/CurlTransfer.h"
#include "platform/net/InternetErrors.h"
#include "platform/net/MimeTypes.h"
#include "platform/net/Url.h"
#include "platform/net/UrlAccessPolicy.h"

namespace {

// A base written as a local path stands for its file: URL.
std::string BaseUrlOf(std::string_view base)
{
    // e.g. a base of '/home/a/page.html' becomes its file: URL before resolving.
    return base.starts_with('/') ? Url::FromLocalPath(base) : std::string(base);
}

std::optional<std::string> Absolute(std::string_view url, std::string_view base)
{
    // With no base only an absolute local path stands alone; anything else reaches Resolve with an
    // empty base.
    if (base.empty() && url.starts_with('/')) return Url::FromLocalPath(url);
    return Url::Resolve(BaseUrlOf(base), url);
}

// A failed resource when the scheme is unknown or the page may not read
// the URL; else an empty success.
LoadedResource Refusal(const std::string& absolute, std::string_view base)
{
    const std::string scheme = Url::Parse(absolute).scheme();
    if (!http_download::Handles(scheme) && !local_schemes::Handles(scheme))
        return LoadedResource::Failure(
            INET_E_UNKNOWN_PROTOCOL,
            "Cannot load '" + absolute + "': the " + scheme + ": scheme is not supported", absolute);
    if (!url_access_policy::MayRead(BaseUrlOf(base), absolute))
        return LoadedResource::Failure(
            E_ACCESSDENIED,
            "Access denied: the page '" + std::string(base) + "' may not read '" + absolute + "'", absolute);
    // A default LoadedResource has result S_OK, so it reads as success.
    return {};
}

void WriteToStandardError(const std::string& line)
{
    std::cerr << line << '\n';
}

}  // namespace

UrlLoader::UrlLoader(EventLoop& loop, CurlMultiDriver& driver)
    : loop_(loop),
      driver_(driver),
      errorOutput_(&WriteToStandardError),
      self_(std::make_shared<UrlLoader*>(this))
{
}

UrlLoader::~UrlLoader()
{
    // Transfers still in the driver are cancelled, since their completions capture this and would
    // otherwise call into a destroyed loader.
    for (auto& [id, load] : pending_)
        if (load.transfer) driver_.cancel(*load.transfer);
}

LoadedResource UrlLoader::load(std::string_view url, std::string_view base, std::string_view contentType,
                               std::chrono::milliseconds timeout)
{
    LoadedResource resource = fetch(locate(url, base), timeout);
    // A given type overrides the fetched one and turns sniffing off in finish.
    if (!contentType.empty()) resource.contentType = contentType;
    resource = finish(std::move(resource), contentType.empty());
    // Failures are also left as error information for callers that read that rather than the
    // result.
    if (!resource.succeeded()) error_info::Set(resource.error);
    return resource;
}

UrlLoader::LoadId UrlLoader::loadAsync(std::string_view url, std::string_view base, Completion completion)
{
    // Ids start at 1 and increase with each load.
    const LoadId id = ++lastId_;
    // The entry exists before any work starts, so deliver can find it later.
    pending_[id].completion = std::move(completion);
    LoadedResource located = locate(url, base);
    // A failed locate is posted like a local load, so even an immediate failure completes from the
    // loop, never inside loadAsync.
    if (located.succeeded() && http_download::Handles(Url::Parse(located.url).scheme()))
        startTransfer(id, located.url);
    else
        postLocalLoad(id, std::move(located));
    return id;
}

void UrlLoader::cancel(LoadId id)
{
    auto found = pending_.find(id);
    if (found == pending_.end()) return;
    // Cancelling in the driver drops the completion that would have called deliver.
    if (found->second.transfer) driver_.cancel(*found->second.transfer);
    pending_.erase(found);
}

LoadedResource UrlLoader::locate(std::string_view url, std::string_view base) const
{
    std::optional<std::string> absolute = Absolute(url, base);
    if (!absolute) {
        std::string why = base.empty() ? "a relative URL needs the URL of its page"
                                       : "it does not resolve against '" + std::string(base) + "'";
        return LoadedResource::Failure(INET_E_INVALID_URL, "Cannot load '" + std::string(url) + "': " + why,
                                       std::string(url));
    }
    LoadedResource located = Refusal(*absolute, base);
    // Refusal leaves the URL empty on success; it is set here in either case.
    located.url = std::move(*absolute);
    return located;
}

LoadedResource UrlLoader::fetch(const LoadedResource& located, std::chrono::milliseconds timeout) const
{
    if (!located.succeeded()) return located;
    if (!http_download::Handles(Url::Parse(located.url).scheme())) return local_schemes::Fetch(located.url);
    NetworkSettings settings = settings_;
    // The timeout only shortens: with settings at 30000, a timeout of 5000 gives 5000 and 60000
    // keeps 30000; a settings total of 0 or less takes any positive timeout.
    if (timeout.count() > 0 &&
        (settings.totalTimeoutMilliseconds <= 0 || timeout.count() < settings.totalTimeoutMilliseconds))
        settings.totalTimeoutMilliseconds = timeout.count();
    return http_download::ToResource(
        CurlTransfer(http_download::GetRequest(located.url, settings)).perform());
}

LoadedResource UrlLoader::finish(LoadedResource resource, bool sniff) const
{
    if (!resource.succeeded()) return resource;
    // The bytes decide only when the download named no type of its own, or
    // only a generic one.
    if (sniff && (resource.contentType.empty() || resource.contentType == mime_types::kUnknownType ||
                  resource.contentType == "text/plain"))
        resource.contentType = mime_types::FindMimeFromData(resource.bytes, resource.contentType);
    CInternetSession::Registration filter =
        CInternetSession::ForProcess()->mimeFilterFor(resource.contentType);
    if (!filter.factory) return resource;
    // The filter's output limit is the settings' maximum response size.
    MimeFilterPass::Outcome outcome = MimeFilterPass(filter.factory, settings_.maxResponseBytes)
                                          .run(resource.url, resource.contentType, std::move(resource.bytes));
    // The document stays usable: a failed Outcome carries the original type and bytes back.
    if (FAILED(outcome.result))
        errorOutput_("The MIME filter " + filter.clsid.toString() + " for " + resource.contentType +
                     " failed on '" + resource.url + "': " + outcome.problem +
                     "; the document is used as downloaded");
    resource.contentType = std::move(outcome.contentType);
    resource.bytes = std::move(outcome.bytes);
    return resource;
}

void UrlLoader::startTransfer(LoadId id, const std::string& url)
{
    pending_[id].transfer =
        driver_.start(http_download::GetRequest(url, settings_), [this, id](HttpResponse response) {
            // Runs inside the driver's poll, so sniffing and filtering happen there on the loop
            // thread.
            deliver(id, finish(http_download::ToResource(std::move(response))));
        });
}

void UrlLoader::postLocalLoad(LoadId id, LoadedResource located)
{
    // Weak handle: if the loader is destroyed before the task runs, lock fails and the task does
    // nothing.
    std::weak_ptr<UrlLoader*> self = self_;
    loop_.post([self, id, located = std::move(located)] {
        std::shared_ptr<UrlLoader*> loader = self.lock();
        // Also skipped when the load was cancelled in the meantime.
        if (!loader || !(*loader)->pending(id)) return;
        (*loader)->deliver(id, (*loader)->finish((*loader)->fetch(located)));
    });
}

void UrlLoader::deliver(LoadId id, LoadedResource resource)
{
    auto found = pending_.find(id);
    if (found == pending_.end()) return;
    // The entry is removed before the call, so the completion may start or cancel loads freely and
    // a repeated deliver finds nothing.
    Completion completion = std::move(found->second.completion);
    pending_.erase(found);
    completion(std::move(resource));
}
