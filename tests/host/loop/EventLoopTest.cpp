/*
 * Tests EventLoop's virtual clock and queues. Timers run only as advance moves the clock. A task
 * posted by a timer runs before the next timer. settle drains posted tasks and polls busy sources.
 * Idle tasks wait for any BusyScope to end.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/loop/EventLoop.h"
#include "host/loop/LoopSource.h"

namespace {

// advance(9) stops at 9, short of the first due time, 10. advance(11) reaches 20. At 10, a sets
// nested for 15 and posts a task that runs before the clock moves on. b and c are both due at 20
// and run in the order they were set. The cleared timer never runs.
TEST(EventLoop, TimersFireInDueOrderThenInTheOrderTheyWereSetAsTheVirtualClockMoves)
{
    EventLoop loop;
    std::vector<std::string> order;
    loop.setTimer(20, [&] { order.push_back("b@" + std::to_string(loop.now())); });
    loop.setTimer(10, [&] {
        order.push_back("a@" + std::to_string(loop.now()));
        loop.setTimer(5, [&] { order.push_back("nested@" + std::to_string(loop.now())); });
        loop.post([&] { order.push_back("posted by a"); });
    });
    loop.setTimer(20, [&] { order.push_back("c@" + std::to_string(loop.now())); });
    const EventLoop::TimerId cleared = loop.setTimer(15, [&] { order.push_back("cleared"); });
    loop.clearTimer(cleared);

    loop.advance(9);
    EXPECT_TRUE(order.empty());
    loop.advance(11);
    EXPECT_EQ(order, (std::vector<std::string>{"a@10", "posted by a", "nested@15", "b@20", "c@20"}));
    EXPECT_EQ(loop.now(), 20);
    EXPECT_FALSE(loop.hasTimers());
}

// The source stays busy while pollsLeft is positive, and settle keeps polling it. The task posted
// by the third poll still runs before settle returns, which adds -1 after the three timeouts.
TEST(EventLoop, SettleRunsTasksPostedByTasksAndWaitsForBusySources)
{
    struct CountingSource : LoopSource {
        int pollsLeft = 3;
        std::vector<std::int64_t>* timeouts;
        EventLoop* loop;
        bool busy() const override { return pollsLeft > 0; }
        void poll(std::int64_t timeout) override
        {
            timeouts->push_back(timeout);
            if (--pollsLeft == 0) loop->post([this] { timeouts->push_back(-1); });
        }
    };
    EventLoop loop;
    std::vector<std::int64_t> timeouts;
    CountingSource source;
    source.timeouts = &timeouts;
    source.loop = &loop;
    loop.addSource(source);
    std::vector<int> tasks;
    loop.post([&] {
        tasks.push_back(1);
        loop.post([&] { tasks.push_back(2); });
    });
    loop.settle();
    EXPECT_EQ(tasks, (std::vector<int>{1, 2}));
    ASSERT_EQ(timeouts.size(), 4u) << "three polls, then the completion they posted";
    EXPECT_EQ(timeouts.back(), -1);
    loop.removeSource(source);
}

}  // namespace

namespace {

// Inside the scope, settle runs only the plain posted task. After the scope, each idle task's
// posted work runs before the next idle task. idle 3 is queued by idle 1, so it goes after idle 2.
TEST(EventLoop, IdleTasksWaitUntilNothingIsBusyAndRunOneAfterAnother)
{
    EventLoop loop;
    std::vector<std::string> order;
    {
        const EventLoop::BusyScope busy(loop);
        loop.postWhenIdle([&] {
            order.push_back("idle 1");
            loop.postWhenIdle([&] { order.push_back("idle 3"); });
            loop.post([&] { order.push_back("posted by idle 1"); });
        });
        loop.postWhenIdle([&] { order.push_back("idle 2"); });
        loop.post([&] { order.push_back("posted"); });
        loop.settle();
        EXPECT_EQ(order, std::vector<std::string>{"posted"});
    }
    loop.settle();
    EXPECT_EQ(order, (std::vector<std::string>{"posted", "idle 1", "posted by idle 1", "idle 2", "idle 3"}));
}

// A timer that sets itself again without delay would hold the clock still;
// set while timers run, it waits for the next millisecond.
TEST(EventLoop, ATimerSetByARunningTimerWaitsForTheNextTurnOfTheClock)
{
    EventLoop loop;
    std::vector<std::int64_t> times;
    // again captures itself by reference, so each run sets the same function once more. A delay of
    // -1 still comes due one millisecond later, giving runs at 0, 1, 2 and 3, with one left
    // pending after that.
    std::function<void()> again = [&] {
        times.push_back(loop.now());
        loop.setTimer(-1, again);
    };
    loop.setTimer(0, again);
    loop.advance(3);
    EXPECT_EQ(times, (std::vector<std::int64_t>{0, 1, 2, 3}));
    EXPECT_TRUE(loop.hasTimers());
}

}  // namespace
