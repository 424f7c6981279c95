#pragma once
#include <curl/curl.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "host/loop/LoopSource.h"
#include "platform/net/CurlTransfer.h"

class EventLoop;

// The HTTP transfers of one event loop over libcurl's multi interface,
// driven by the loop as one of its sources: no thread of its own, and
// every completion runs on the loop's thread inside poll (so inside the
// loop's settle or advance). It registers itself with the loop while it
// lives; transfers still running when it goes are dropped unanswered.
class CurlMultiDriver final : public LoopSource {
public:
    using TransferId = std::uint64_t;
    using Completion = std::function<void(HttpResponse)>;

    explicit CurlMultiDriver(EventLoop& loop);
    ~CurlMultiDriver();
    CurlMultiDriver(const CurlMultiDriver&) = delete;
    CurlMultiDriver& operator=(const CurlMultiDriver&) = delete;

    // Begins a transfer; the completion runs once, in a later poll, unless
    // the transfer is cancelled first.
    TransferId start(HttpRequest request, Completion completion);
    void cancel(TransferId id);
    bool inFlight(TransferId id) const { return transfers_.contains(id); }

    bool busy() const override { return !transfers_.empty(); }
    void poll(std::int64_t timeoutMilliseconds) override;

private:
    struct Transfer {
        std::unique_ptr<CurlTransfer> transfer;
        Completion completion;
    };
    struct Finished {
        Completion completion;
        HttpResponse response;
    };

    void collectFinished(std::vector<Finished>& finished);
    void failEveryTransfer(CURLMcode code, std::vector<Finished>& finished);
    Finished take(TransferId id, CURLcode code);

    EventLoop& loop_;
    CURLM* multi_;
    std::map<TransferId, Transfer> transfers_;
    std::vector<TransferId> refused_;  // never reached libcurl
    TransferId lastId_ = 0;
};
