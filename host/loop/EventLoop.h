#pragma once
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class LoopSource;

// The one loop of the user-interface thread: posted tasks, timers and the
// sources it polls (network transfers), all run on the thread that runs the
// loop, one at a time. Handlers may post, set timers and run nested work;
// nothing runs twice and nothing is lost.
//
// A virtual clock (headless runs) moves only when advance says so, so timers
// fire in an exact order and tests take no time; a real clock follows the
// steady clock and waits.
class EventLoop {
public:
    enum class Clock { Virtual, Real };
    using TimerId = std::int32_t;

    explicit EventLoop(Clock clock = Clock::Virtual);
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // Milliseconds since the loop was made.
    std::int64_t now() const;

    void post(std::function<void()> task);
    // A task that must not run inside other work (a window's page loading,
    // a user's action on it): it runs when the loop settles while nothing is
    // busy, after the posted tasks, one at a time, so each finds the state
    // the one before left and none nests inside another.
    void postWhenIdle(std::function<void()> task);
    // Marks the loop busy for its lifetime: settling inside it runs posted
    // tasks but holds the idle ones back.
    class BusyScope {
    public:
        explicit BusyScope(EventLoop& loop) : loop_(loop) { ++loop_.busyDepth_; }
        ~BusyScope() { --loop_.busyDepth_; }
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        EventLoop& loop_;
    };
    bool isBusy() const { return busyDepth_ > 0; }

    // The callback runs once, milliseconds from now (negative counts as 0);
    // timers due at the same moment run in the order they were set. A timer
    // set while due timers run waits at least for the next millisecond, so
    // a timer that sets itself again cannot hold the clock still.
    TimerId setTimer(std::int64_t milliseconds, std::function<void()> callback);
    void clearTimer(TimerId id);
    bool hasTimers() const { return !timers_.empty(); }
    // When the first timer falls due (the clock's milliseconds); nullopt without timers.
    std::optional<std::int64_t> nextTimerDue() const;

    // Sources stay registered until removed; the loop does not own them.
    void addSource(LoopSource& source);
    void removeSource(LoopSource& source);

    // Runs posted tasks, and waits for the sources' work in flight, until
    // neither is left, then (when not busy) the idle tasks; the timers wait
    // for the clock.
    void settle();
    // Moves the clock on by milliseconds, running everything that falls due
    // in order and settling after each; with the real clock it waits.
    void advance(std::int64_t milliseconds);

private:
    struct Timer {
        TimerId id;
        std::function<void()> callback;
    };

    void runPostedTasks();
    bool sourcesBusy() const;
    void pollSources(std::int64_t timeoutMilliseconds);
    void waitUntil(std::int64_t time);

    Clock clock_;
    std::chrono::steady_clock::time_point start_;
    std::int64_t virtualNow_ = 0;
    std::deque<std::function<void()>> tasks_;
    std::deque<std::function<void()>> idleTasks_;
    int busyDepth_ = 0;
    bool runningTimers_ = false;
    std::multimap<std::int64_t, Timer> timers_;  // by due time, then by order set
    std::vector<LoopSource*> sources_;
    TimerId nextTimerId_ = 1;
};
