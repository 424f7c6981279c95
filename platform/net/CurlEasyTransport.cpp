/*
 * Runs each exchange to its end inside start, so the completion has already run before the id is
 * returned.
 */
#include "platform/net/CurlEasyTransport.h"

#include "platform/net/CurlTransfer.h"

HttpTransport::ExchangeId CurlEasyTransport::start(HttpRequest request, Completion completion)
{
    const ExchangeId id = ++lastId_;
    HttpResponse response = CurlTransfer(std::move(request)).perform();
    completion(std::move(response));
    return id;
}
