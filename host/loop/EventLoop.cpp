/*
 * Runs the user-interface thread's single loop. Posted tasks run from a first-in first-out queue,
 * timers wait in a multimap ordered by due time, and registered sources are polled while they
 * report work. settle drains posted tasks and busy sources, then runs idle tasks one at a time,
 * but only while no BusyScope is open. advance settles, then fires each timer that falls due up to
 * the target time, settling after each one. Time is either a counter that only waitUntil moves
 * (virtual) or steady-clock milliseconds since construction, where waiting sleeps or polls the
 * sources.
 */
#include "host/loop/EventLoop.h"

#include <algorithm>
#include <thread>

#include "host/loop/LoopSource.h"

namespace {

// How long one poll of the sources may block while the loop settles.
constexpr std::int64_t kSettlePollMilliseconds = 50;

}  // namespace

EventLoop::EventLoop(Clock clock) : clock_(clock), start_(std::chrono::steady_clock::now()) {}

EventLoop::~EventLoop() = default;

std::int64_t EventLoop::now() const
{
    // The virtual clock changes only in waitUntil, so it stands still while tasks and timers run.
    if (clock_ == Clock::Virtual) return virtualNow_;
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_)
        .count();
}

void EventLoop::post(std::function<void()> task)
{
    tasks_.push_back(std::move(task));
}

void EventLoop::postWhenIdle(std::function<void()> task)
{
    idleTasks_.push_back(std::move(task));
}

EventLoop::TimerId EventLoop::setTimer(std::int64_t milliseconds, std::function<void()> callback)
{
    const TimerId id = nextTimerId_++;
    // Inside a firing timer a zero delay becomes 1 ms. For example, at 100 ms setTimer(0) is due
    // at 101, not at 100, so the timer loop in advance cannot keep finding new work at the same
    // instant.
    const std::int64_t shortest = runningTimers_ ? 1 : 0;
    // A multimap puts an equal key after the existing ones, so timers due together keep the order
    // they were set in.
    timers_.emplace(now() + std::max<std::int64_t>(milliseconds, shortest), Timer{id, std::move(callback)});
    return id;
}

void EventLoop::clearTimer(TimerId id)
{
    auto found = std::find_if(timers_.begin(), timers_.end(),
                              [id](const auto& entry) { return entry.second.id == id; });
    if (found != timers_.end()) timers_.erase(found);
}

std::optional<std::int64_t> EventLoop::nextTimerDue() const
{
    if (timers_.empty()) return std::nullopt;
    return timers_.begin()->first;
}

void EventLoop::addSource(LoopSource& source)
{
    // Adding the same source twice keeps one entry, so it is polled once per pass.
    if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.push_back(&source);
}

void EventLoop::removeSource(LoopSource& source)
{
    sources_.erase(std::remove(sources_.begin(), sources_.end(), &source), sources_.end());
}

void EventLoop::settle()
{
    for (;;) {
        runPostedTasks();
        while (sourcesBusy()) {
            pollSources(kSettlePollMilliseconds);
            runPostedTasks();
        }
        // After each idle task the outer loop runs again, so tasks it posted and the work it
        // started finish before the next idle task begins.
        if (busyDepth_ > 0 || idleTasks_.empty()) return;
        std::function<void()> task = std::move(idleTasks_.front());
        idleTasks_.pop_front();
        task();
    }
}

void EventLoop::advance(std::int64_t milliseconds)
{
    // The target is fixed before settling; with the real clock, time spent settling counts toward
    // it.
    const std::int64_t until = now() + std::max<std::int64_t>(milliseconds, 0);
    settle();
    while (!timers_.empty() && timers_.begin()->first <= until) {
        auto due = timers_.begin();
        waitUntil(due->first);
        // The callback is moved out and its entry erased before it runs, so it may set or clear
        // timers, including its own id, without touching a live iterator.
        std::function<void()> callback = std::move(due->second.callback);
        timers_.erase(due);
        // Saved and restored rather than cleared, so a nested advance inside a callback leaves the
        // outer one still marked as running timers.
        const bool wasRunningTimers = runningTimers_;
        runningTimers_ = true;
        callback();
        settle();
        runningTimers_ = wasRunningTimers;
    }
    waitUntil(until);
}

// Tasks posted while tasks run join the end of the queue and run in this
// same pass.
void EventLoop::runPostedTasks()
{
    while (!tasks_.empty()) {
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        task();
    }
}

bool EventLoop::sourcesBusy() const
{
    return std::any_of(sources_.begin(), sources_.end(),
                       [](const LoopSource* source) { return source->busy(); });
}

void EventLoop::pollSources(std::int64_t timeoutMilliseconds)
{
    // Iterates over a copy, because a source's completions may add or remove sources during poll.
    const std::vector<LoopSource*> sources = sources_;
    for (LoopSource* source : sources)
        if (source->busy()) source->poll(timeoutMilliseconds);
}

void EventLoop::waitUntil(std::int64_t time)
{
    if (clock_ == Clock::Virtual) {
        // max keeps the virtual clock from ever going back, even when asked to wait for a time
        // already past.
        virtualNow_ = std::max(virtualNow_, time);
        return;
    }
    // With the real clock, it sleeps outright when no source is busy; otherwise it polls for up to
    // the remaining time and runs tasks that were posted, but it never runs idle tasks.
    for (std::int64_t remaining = time - now(); remaining > 0; remaining = time - now()) {
        if (!sourcesBusy()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(remaining));
            continue;
        }
        pollSources(remaining);
        runPostedTasks();
    }
}
