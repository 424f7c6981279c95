#pragma once
#include <memory>

#include "host/net/CurlMultiDriver.h"
#include "platform/net/HttpTransport.h"

// The transport of a host's user-interface thread: exchanges run on the
// thread's CurlMultiDriver and complete inside its event loop. Once the
// driver has gone, nothing starts and nothing completes.
class HostHttpTransport final : public HttpTransport {
public:
    explicit HostHttpTransport(std::weak_ptr<CurlMultiDriver> driver);

    ExchangeId start(HttpRequest request, Completion completion) override;
    void cancel(ExchangeId id) override;
    // Polls the driver (other transfers complete meanwhile too).
    void wait(ExchangeId id, std::int64_t timeoutMilliseconds) override;

private:
    std::weak_ptr<CurlMultiDriver> driver_;
};
