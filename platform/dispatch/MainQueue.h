#pragma once

#include "platform/dispatch/Queue.h"
#include "platform/dispatch/TaskQueueCore.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace platform {

// The queue of the main thread: screens, page messages and every completion run here. It does
// not own a thread; a loop drives it: the GTK main loop in the app, HeadlessLoop in tests.
class MainQueue final : public Queue {
public:
    static MainQueue& shared();

    void async(Task task) override;
    // Timers of the main queue run on its clock (virtual in tests).
    TimerId after(Duration delay, Task task) override;
    void cancel(TimerId id) override;
    bool isCurrent() const override;

    const Clock& clock() const { return *clock_; }
    void setClock(std::shared_ptr<Clock> clock);

    // The driving loop: the thread that drives becomes the main thread; `wake` is called from
    // any thread whenever a task is posted or a timer added, so that the loop looks again.
    void bindToCurrentThread();
    void setWakeHandler(std::function<void()> wake);

    // Runs one ready task or due timer; false when none was ready.
    bool runOne();
    // Runs every ready task and due timer, including those they post.
    void drain();
    std::optional<TimePoint> nextDeadline() const { return core_.nextDeadline(); }
    TaskQueueCore& core() { return core_; }

private:
    MainQueue();
    void notify();

    TaskQueueCore core_;
    std::shared_ptr<Clock> clock_;
    std::atomic<std::thread::id> thread_;
    std::function<void()> wake_;
    std::mutex wakeMutex_;
};

inline MainQueue& mainQueue() {
    return MainQueue::shared();
}

// Runs the task at once when called on the main thread, else posts it to the main queue: for
// work that must happen on the main thread but need not wait a turn when already there.
inline void runOnMainQueue(Task task) {
    if (mainQueue().isCurrent()) {
        task();
    } else {
        mainQueue().async(std::move(task));
    }
}

} // namespace platform
