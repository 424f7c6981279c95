/*
 * Forwards exchanges to the thread's CurlMultiDriver through a weak reference, so once the driver
 * is destroyed start returns 0, cancel does nothing and wait returns at once. wait drives the
 * driver's poll itself, in short slices, until the exchange is no longer in flight or the deadline
 * passes.
 */
#include "host/net/HostHttpTransport.h"

#include <algorithm>
#include <chrono>

namespace {

// How long one poll of the driver may block while a caller waits.
constexpr std::int64_t kWaitPollMilliseconds = 50;

}  // namespace

HostHttpTransport::HostHttpTransport(std::weak_ptr<CurlMultiDriver> driver) : driver_(std::move(driver)) {}

HttpTransport::ExchangeId HostHttpTransport::start(HttpRequest request, Completion completion)
{
    std::shared_ptr<CurlMultiDriver> driver = driver_.lock();
    // With the driver gone, the request and completion are dropped and 0 is returned.
    return driver ? driver->start(std::move(request), std::move(completion)) : 0;
}

void HostHttpTransport::cancel(ExchangeId id)
{
    if (std::shared_ptr<CurlMultiDriver> driver = driver_.lock()) driver->cancel(id);
}

void HostHttpTransport::wait(ExchangeId id, std::int64_t timeoutMilliseconds)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    for (;;) {
        // Locked anew each round, so the loop stops as soon as the driver is gone.
        std::shared_ptr<CurlMultiDriver> driver = driver_.lock();
        if (!driver || !driver->inFlight(id)) return;
        // A negative timeout waits with no deadline, 50 ms at a time; otherwise each slice is cut
        // to the time left, e.g. 120 ms left gives slices of 50, 50 and 20.
        std::int64_t slice = kWaitPollMilliseconds;
        if (timeoutMilliseconds >= 0) {
            slice = std::min(
                slice,
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
            if (slice <= 0) return;
        }
        driver->poll(slice);
    }
}
