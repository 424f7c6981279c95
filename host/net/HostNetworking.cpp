#include "host/net/HostNetworking.h"

#include "host/net/CInternetSession.h"
#include "host/net/HttpDownload.h"
#include "platform/xml/dom/UrlFetcher.h"

HostNetworking::HostNetworking(EventLoop& loop)
    : driver_(std::make_shared<CurlMultiDriver>(loop)),
      transport_(std::make_shared<HostHttpTransport>(driver_)),
      loader_(std::make_unique<UrlLoader>(loop, *driver_))
{
    CInternetSession::ForProcess();
    UrlFetcher::SetNetworkHandler(&http_download::FetchBytes);
    HttpTransport::InstallForThisThread(transport_);
}

// The XML layer's fetcher holds nothing of this object and serves every
// thread, so it stays installed.
HostNetworking::~HostNetworking()
{
    if (HttpTransport::ForThisThread() == transport_) HttpTransport::InstallForThisThread(nullptr);
    loader_.reset();
    driver_.reset();
}
