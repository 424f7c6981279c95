#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/net/CurlMultiDriver.h"
#include "host/net/LoadedResource.h"
#include "platform/net/NetworkSettings.h"

class EventLoop;

// Loads the documents of pages: the pages themselves, style sheets,
// scripts. A URL is resolved against the page's URL (the base; with no
// base an absolute path names a local file) and read by its scheme: http
// and https over libcurl, file:, res: and about:blank locally. A page that
// came over the network may not read file: URLs. The content type comes
// from the answer's header or the file name; the bytes decide
// (mime_types::FindMimeFromData) when that is none, text/plain or
// application/octet-stream; a type with a MIME filter registered in
// the process's session passes through one filter object (MimeFilterPass).
// A filter that fails leaves the document as it was downloaded and a line
// on the error output.
class UrlLoader {
public:
    using LoadId = std::uint64_t;
    using Completion = std::function<void(LoadedResource)>;
    using ErrorOutput = std::function<void(const std::string& line)>;

    // The driver carries asynchronous http(s) transfers on the loop; both
    // must outlive the loader.
    UrlLoader(EventLoop& loop, CurlMultiDriver& driver);
    ~UrlLoader();
    UrlLoader(const UrlLoader&) = delete;
    UrlLoader& operator=(const UrlLoader&) = delete;

    const NetworkSettings& settings() const { return settings_; }
    void setSettings(NetworkSettings settings) { settings_ = std::move(settings); }
    // Where filter failures are told; standard error unless set.
    void setErrorOutput(ErrorOutput output) { errorOutput_ = std::move(output); }

    // Loads on the calling thread (http over curl easy). A failure is also
    // left as error information. A `contentType` given stands for the type
    // the download names, the bytes notwithstanding. A timeout above zero
    // shortens the settings' total timeout for this load.
    LoadedResource load(std::string_view url, std::string_view base = {}, std::string_view contentType = {},
                        std::chrono::milliseconds timeout = std::chrono::milliseconds(0));
    // Loads through the event loop: the completion runs on the loop's
    // thread inside its settle or advance, never before loadAsync returns.
    LoadId loadAsync(std::string_view url, std::string_view base, Completion completion);
    // The completion of a cancelled load never runs.
    void cancel(LoadId id);
    bool pending(LoadId id) const { return pending_.contains(id); }

private:
    struct Pending {
        Completion completion;
        std::optional<CurlMultiDriver::TransferId> transfer;
    };

    // The absolute URL to read (in `url`), or why it cannot be read.
    LoadedResource locate(std::string_view url, std::string_view base) const;
    LoadedResource fetch(const LoadedResource& located,
                         std::chrono::milliseconds timeout = std::chrono::milliseconds(0)) const;
    // Settles the content type (from the bytes too, when `sniff` and the
    // download named only a generic one) and runs the MIME filter.
    LoadedResource finish(LoadedResource resource, bool sniff = true) const;
    void startTransfer(LoadId id, const std::string& url);
    void postLocalLoad(LoadId id, LoadedResource located);
    void deliver(LoadId id, LoadedResource resource);

    EventLoop& loop_;
    CurlMultiDriver& driver_;
    NetworkSettings settings_ = NetworkSettings::Current();
    ErrorOutput errorOutput_;
    std::map<LoadId, Pending> pending_;
    LoadId lastId_ = 0;
    // Tasks posted to the loop find out through it whether the loader is
    // still there.
    std::shared_ptr<UrlLoader*> self_;
};
