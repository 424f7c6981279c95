#pragma once
#include <cstdint>

// Work the event loop drives besides tasks and timers: network transfers,
// for one. The loop asks it to make progress; completions it reports run on
// the loop's thread, inside poll.
class LoopSource {
public:
    // True while it has work in flight.
    virtual bool busy() const = 0;
    // Makes progress, waiting at most timeoutMilliseconds for something to
    // happen (0: do not wait).
    virtual void poll(std::int64_t timeoutMilliseconds) = 0;

protected:
    ~LoopSource() = default;
};
