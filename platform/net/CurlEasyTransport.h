#pragma once
#include "platform/net/HttpTransport.h"

// The transport of threads without a host loop: each exchange runs over
// curl easy inside start, and its completion runs before start returns.
// Nothing is ever in flight, so there is nothing to cancel or wait for.
class CurlEasyTransport final : public HttpTransport {
public:
    ExchangeId start(HttpRequest request, Completion completion) override;
    void cancel(ExchangeId) override {}
    void wait(ExchangeId, std::int64_t) override {}

private:
    ExchangeId lastId_ = 0;
};
