#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"

// Carries the asynchronous HTTP exchanges of request objects. A thread
// whose host runs an event loop installs a transport that completes
// exchanges on that loop; any other thread gets the synchronous transport
// over curl easy, which completes each exchange before start returns.
class HttpTransport {
public:
    using ExchangeId = std::uint64_t;
    using Completion = std::function<void(HttpResponse)>;

    virtual ~HttpTransport() = default;

    // Begins an exchange. The completion runs exactly once, unless the
    // exchange is cancelled first: before start returns, or later on the
    // thread that owns the transport.
    virtual ExchangeId start(HttpRequest request, Completion completion) = 0;
    // The completion of a cancelled exchange never runs.
    virtual void cancel(ExchangeId id) = 0;
    // Makes progress until the exchange has completed or the time has
    // passed (a negative time: until it completes).
    virtual void wait(ExchangeId id, std::int64_t timeoutMilliseconds) = 0;

    // The transport of the calling thread.
    static std::shared_ptr<HttpTransport> ForThisThread();
    // Installs the calling thread's transport; null restores the
    // synchronous one.
    static void InstallForThisThread(std::shared_ptr<HttpTransport> transport);
};
