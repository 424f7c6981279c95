#include "tests/platform/net/UnacceptedListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// More than a queue of length 0 holds.
constexpr int kQueueFillers = 4;

}  // namespace

UnacceptedListener::UnacceptedListener()
{
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    ::listen(listener_, 0);
    port_ = ntohs(address.sin_port);
    for (int i = 0; i < kQueueFillers; ++i) {
        // Non-blocking, so connect returns at once even when the queue has no room. Each filler
        // stays open so it keeps its place.
        int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        queued_.push_back(filler);
    }
    // The first filler's connection completes; wait for it so that the
    // queue is full before the test connects.
    pollfd first{queued_.front(), POLLOUT, 0};
    ::poll(&first, 1, 1000);
}

UnacceptedListener::~UnacceptedListener()
{
    for (int filler : queued_) ::close(filler);
    ::close(listener_);
}

std::string UnacceptedListener::url() const
{
    return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

long UnacceptedListener::MillisecondsWaited(const std::string& error)
{
    std::size_t after = error.find("after ");
    if (after == std::string::npos) return -1;
    // Reads the number after the first "after ": "timed out after 300 milliseconds" gives 300.
    // strtol gives 0 when no digits follow.
    return std::strtol(error.c_str() + after + 6, nullptr, 10);
}
