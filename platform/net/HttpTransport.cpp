/*
 * Keeps one transport per thread and creates the curl easy transport lazily, on the first
 * ForThisThread call. Installing null makes the next call create a fresh one.
 */
#include "platform/net/HttpTransport.h"

#include "platform/net/CurlEasyTransport.h"

namespace {

std::shared_ptr<HttpTransport>& InstalledTransport()
{
    thread_local std::shared_ptr<HttpTransport> transport;
    return transport;
}

}  // namespace

std::shared_ptr<HttpTransport> HttpTransport::ForThisThread()
{
    std::shared_ptr<HttpTransport>& installed = InstalledTransport();
    if (!installed) installed = std::make_shared<CurlEasyTransport>();
    return installed;
}

void HttpTransport::InstallForThisThread(std::shared_ptr<HttpTransport> transport)
{
    InstalledTransport() = std::move(transport);
}
