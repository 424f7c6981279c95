#pragma once
#include <memory>

#include "host/net/CurlMultiDriver.h"
#include "host/net/HostHttpTransport.h"
#include "host/net/UrlLoader.h"

class EventLoop;

// The networking of one user-interface thread of the host, made once the
// thread has its event loop: the thread's transfers run on the loop
// (CurlMultiDriver), its request objects send through the loop
// (HostHttpTransport, installed as the thread's transport), and its pages
// load through `loader()`. For the whole process it also makes sure the
// download session exists (the one CoInternetGetSession hands to
// components) and that XML documents load over http and https.
class HostNetworking {
public:
    explicit HostNetworking(EventLoop& loop);
    ~HostNetworking();
    HostNetworking(const HostNetworking&) = delete;
    HostNetworking& operator=(const HostNetworking&) = delete;

    UrlLoader& loader() { return *loader_; }

private:
    std::shared_ptr<CurlMultiDriver> driver_;
    std::shared_ptr<HostHttpTransport> transport_;
    std::unique_ptr<UrlLoader> loader_;
};
