/*
 * Exercises the queues, the semaphores and the virtual clock, with real threads where blocking or
 * ordering across threads matters. Tests of the main queue create a HeadlessLoop and drive it from
 * the test's own thread. Where a thread waits on a VirtualClock, the test first waits until that
 * thread is counted as a waiter and only then moves the time or checks that it is still held.
 */
#include "platform/dispatch/ClockSemaphore.h"
#include "platform/dispatch/HeadlessLoop.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/Semaphore.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/dispatch/TaskQueueCore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace platform;
using namespace std::chrono_literals;

TEST(SerialQueue, RunsTasksInOrderOneAtATime) {
    std::vector<int> order;
    std::atomic<int> running{0};
    bool overlapped = false;
    {
        SerialQueue q("test");
        for (int i = 0; i < 100; ++i) {
            q.async([&, i] {
                // fetch_add returns the count before the addition, so anything but 0 means another
                // task was inside at that moment.
                overlapped |= running.fetch_add(1) != 0;
                order.push_back(i);
                running.fetch_sub(1);
            });
        }
        // Queued behind the hundred tasks, this empty one lets sync return only after they have
        // run.
        q.sync([] {});
    }
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(order[i], i);
    }
    EXPECT_FALSE(overlapped);
}

// An owner whose last reference one of the queue's tasks held ends on that queue's thread, and
// takes the queue with it; the task already posted after it still runs.
TEST(SerialQueue, OneOfItsOwnTasksMayEndIt) {
    auto* queue = new SerialQueue("ends itself");
    Semaphore posted;
    Semaphore ended;
    Semaphore followed;
    queue->async([queue, &posted, &ended] {
        // Holds this task back until the second one is queued, so the queue is deleted while a
        // task still waits behind it.
        posted.wait(10s);
        delete queue;
        ended.signal();
    });
    queue->async([&followed] { followed.signal(); });
    posted.signal();
    EXPECT_TRUE(ended.wait(10s));
    EXPECT_TRUE(followed.wait(10s));
}

// A task dropped unrun may reach its queue as its captures go: a view that cancels its timer.
TEST(TaskQueueCore, ClearingDropsTasksWhoseCapturesUseTheQueue) {
    auto core = std::make_shared<TaskQueueCore>();
    TimerId timer = core->addTimer(std::chrono::steady_clock::now() + 1h, [] {});
    // A shared_ptr built from null with a deleter still calls that deleter when its last copy
    // goes, so dropping the captured copy is what cancels the timer.
    std::shared_ptr<void> cancelsOnDrop(nullptr, [core, timer](void*) { core->cancel(timer); });
    core->post([cancelsOnDrop] {});
    // Leaves the posted task as the only owner, so the deleter runs inside clear() and not at the
    // end of the test.
    cancelsOnDrop.reset();
    Semaphore cleared;
    // Clearing has a thread of its own so that a deadlock shows as a missed signal after ten
    // seconds and does not hang the test run.
    std::thread clearing([&] {
        core->clear();
        cleared.signal();
    });
    bool done = cleared.wait(10s);
    EXPECT_TRUE(done) << "clearing waited for itself";
    // Joining a stuck thread would block for good, and destroying it while joinable would
    // terminate the program, so it is detached.
    done ? clearing.join() : clearing.detach();
}

// The timers are added in the order 30, 10, 20 and 50 ms, so the expected 1, 2 can come only from
// sorting by deadline. The one at 50 ms is due last; by its signal the cancelled one would have
// recorded its 99.
TEST(SerialQueue, TimersRunInDeadlineOrderAndCanBeCancelled) {
    SerialQueue q("timers");
    std::vector<int> order;
    Semaphore done;
    q.after(30ms, [&] { order.push_back(2); });
    q.after(10ms, [&] { order.push_back(1); });
    TimerId cancelled = q.after(20ms, [&] { order.push_back(99); });
    q.cancel(cancelled);
    q.after(50ms, [&] { done.signal(); });
    ASSERT_TRUE(done.wait(5s));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

// The inner sync is issued while the outer one still occupies the queue. Were it merely queued
// behind, each would wait for the other.
TEST(SerialQueue, SyncFromTheQueueItselfDoesNotDeadlock) {
    SerialQueue q("reentrant");
    int value = 0;
    q.sync([&] { q.sync([&] { value = 7; }); });
    EXPECT_EQ(value, 7);
}

TEST(Semaphore, WaitTimesOutWithoutASignal) {
    Semaphore s;
    EXPECT_FALSE(s.wait(10ms));
    // Given with nobody waiting, the signal is kept for the next wait.
    s.signal();
    EXPECT_TRUE(s.wait(10ms));
}

// The advances bring the time to 0.999, 1.0 and 5.0 seconds: a timer fires when its deadline is
// reached exactly, not a step before. runPending() alone does not move the time.
TEST(HeadlessLoop, VirtualTimersFireOnlyWhenTheClockIsAdvanced) {
    HeadlessLoop loop;
    std::vector<int> fired;
    mainQueue().after(seconds(1.0), [&] { fired.push_back(1); });
    mainQueue().after(seconds(5.0), [&] { fired.push_back(5); });
    loop.runPending();
    EXPECT_TRUE(fired.empty());
    loop.advance(seconds(0.999));
    EXPECT_TRUE(fired.empty());
    loop.advance(seconds(0.001));
    EXPECT_EQ(fired, (std::vector<int>{1}));
    loop.advance(seconds(4.0));
    EXPECT_EQ(fired, (std::vector<int>{1, 5}));
}

// One advance of ten seconds passes the deadline at two. The task must read start + 2 s, so the
// clock has to stand at the deadline while it runs, not already at the end of the advance.
TEST(HeadlessLoop, TimerSeesItsOwnDeadlineAsNow) {
    HeadlessLoop loop;
    TimePoint start = loop.now();
    TimePoint seen{};
    mainQueue().after(seconds(2.0), [&] { seen = mainQueue().clock().now(); });
    loop.advance(seconds(10.0));
    EXPECT_EQ(seen - start, seconds(2.0));
}

TEST(HeadlessLoop, RunUntilTakesPostsFromWorkerThreads) {
    HeadlessLoop loop;
    SerialQueue worker("worker");
    bool onMain = false;
    // onMain turns true only if the task posted from the worker's thread runs as the main queue's
    // current one.
    worker.async([&] { mainQueue().async([&] { onMain = mainQueue().isCurrent(); }); });
    EXPECT_TRUE(loop.runUntil([&] { return onMain; }));
}

TEST(HeadlessLoop, RunUntilGivesUpAfterItsTimeout) {
    HeadlessLoop loop;
    EXPECT_FALSE(loop.runUntil([] { return false; }, 50ms));
}

// Nothing advances the clock here: the 30 ms pass by themselves while runUntil() drives the loop,
// and the 5 s are just an upper limit.
TEST(HeadlessLoop, RealTimeTimersFireAtTheirDeadline) {
    HeadlessLoop loop(HeadlessLoop::Time::Real);
    bool fired = false;
    mainQueue().after(30ms, [&] { fired = true; });
    EXPECT_TRUE(loop.runUntil([&] { return fired; }, 5s));
}

TEST(ClockSemaphore, AVirtualDeadlineEndsTheWaitOnlyWhenTimeMoves) {
    auto clock = std::make_shared<VirtualClock>();
    ClockSemaphore semaphore(clock);
    TimePoint deadline = clock->now() + 5s;
    // -1 means that the wait has not returned; afterwards 0 stands for a deadline reached and 1
    // for a signal taken.
    std::atomic<int> result{-1};
    std::thread waiter([&] { result = semaphore.waitUntil(deadline); });
    // Without this the time could move before the thread blocks, and the check a millisecond
    // before the deadline would prove nothing.
    ASSERT_TRUE(clock->waitForWaiters(1, 10s));
    clock->set(deadline - 1ms);
    EXPECT_EQ(result, -1) << "still waiting a millisecond before the deadline";
    clock->set(deadline);
    waiter.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(clock->waiters(), 0u);
}

TEST(ClockSemaphore, AWaiterFreeToRunIsNoLongerCountedAsWaiting) {
    auto clock = std::make_shared<VirtualClock>();
    ClockSemaphore deadlineOnly(clock);
    ClockSemaphore signalled(clock);
    const TimePoint deadline = clock->now() + 5s;
    std::thread first([&] { deadlineOnly.waitUntil(deadline); });
    // Its deadline lies an hour after the other's, so only the signal can release it. That leaves
    // one waiter, which set(deadline) then releases by time.
    std::thread second([&] { signalled.waitUntil(deadline + 1h); });
    ASSERT_TRUE(clock->waitForWaiters(2, 10s));
    EXPECT_EQ(clock->waiters(), 2u);
    // Whether or not the woken threads have run yet, neither is held any more.
    signalled.signal();
    EXPECT_EQ(clock->waiters(), 1u);
    clock->set(deadline);
    EXPECT_EQ(clock->waiters(), 0u);
    first.join();
    second.join();
}

TEST(ClockSemaphore, ASignalEndsTheWaitAndResetDropsUnclaimedOnes) {
    auto clock = std::make_shared<VirtualClock>();
    ClockSemaphore semaphore(clock);
    // Left in place, this signal would end the wait below at once with 1.
    semaphore.signal();
    semaphore.reset();
    std::atomic<int> result{-1};
    std::thread waiter([&] { result = semaphore.waitUntil(clock->now() + 1s); });
    ASSERT_TRUE(clock->waitForWaiters(1, 10s));
    EXPECT_EQ(result, -1) << "the signal given before the reset is gone";
    semaphore.signal();
    waiter.join();
    EXPECT_EQ(result, 1);
}

// The threads pass at 1, 2 and 3 s and at 1.5 and 3 s, so 3 s occurs twice and needs a multiset.
// Their next deadlines, 4 s and 4.5 s, lie beyond the 3.5 s advanced. The recorded times match
// only if advance() stops at each deadline and lets the woken threads block again before it goes
// on.
TEST(VirtualClock, AdvanceRunsEveryPassOfPollingThreadsEachAtItsOwnTime) {
    auto clock = std::make_shared<VirtualClock>();
    const TimePoint start = clock->now();
    ClockSemaphore stop(clock);
    std::mutex passesMutex;
    std::multiset<Duration> passes;
    auto poll = [&](Duration pause) {
        while (!stop.waitUntil(clock->now() + pause)) {
            std::lock_guard lock(passesMutex);
            passes.insert(clock->now() - start);
        }
    };
    std::thread everySecond(poll, 1s);
    std::thread everyOneAndAHalf(poll, 1500ms);
    ASSERT_TRUE(clock->waitForWaiters(2, 10s));
    ASSERT_TRUE(clock->advance(3500ms));
    EXPECT_EQ(clock->now() - start, 3500ms);
    {
        std::lock_guard lock(passesMutex);
        EXPECT_EQ(passes, (std::multiset<Duration>{1s, 1500ms, 2s, 3s, 3s}));
    }
    // One signal releases one waiter, so ending both loops takes two.
    stop.signal();
    stop.signal();
    everySecond.join();
    everyOneAndAHalf.join();
}

// With setSleepsAdvance no second thread has to move the clock: each sleep moves it by its own 200
// ms.
TEST(ClockSemaphore, SleepsMoveAClockThatIsToldTo) {
    auto clock = std::make_shared<VirtualClock>();
    clock->setSleepsAdvance(true);
    TimePoint start = clock->now();
    sleepOn(clock, 200ms);
    sleepOn(clock, 200ms);
    EXPECT_EQ(clock->now() - start, 400ms);
}
