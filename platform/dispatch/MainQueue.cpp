/*
 * Keeps the main thread's tasks and timers in one core for whichever loop drives the queue. A post
 * stores the task first and calls the wake handler after, so the woken loop finds it; runOne then
 * takes what is ready by the queue's clock.
 */
#include "platform/dispatch/MainQueue.h"

#include "platform/foundation/Log.h"

#include <exception>

namespace platform {

MainQueue::MainQueue() : clock_(std::make_shared<MonotonicClock>()) {}

MainQueue& MainQueue::shared() {
    static MainQueue* queue = new MainQueue();
    return *queue;
}

void MainQueue::async(Task task) {
    core_.post(std::move(task));
    notify();
}

TimerId MainQueue::after(Duration delay, Task task) {
    TimerId id = core_.addTimer(clock_->now() + delay, std::move(task));
    notify();
    return id;
}

void MainQueue::cancel(TimerId id) {
    core_.cancel(id);
}

bool MainQueue::isCurrent() const {
    return thread_.load() == std::this_thread::get_id();
}

void MainQueue::setClock(std::shared_ptr<Clock> clock) {
    clock_ = std::move(clock);
}

void MainQueue::bindToCurrentThread() {
    thread_.store(std::this_thread::get_id());
}

void MainQueue::setWakeHandler(std::function<void()> wake) {
    std::lock_guard lock(wakeMutex_);
    wake_ = std::move(wake);
}

void MainQueue::notify() {
    // The handler runs under this lock, so setWakeHandler returns only when no call to the old one
    // is in progress. A handler must not post to this queue, or it would lock the mutex twice.
    std::lock_guard lock(wakeMutex_);
    if (wake_) {
        wake_();
    }
}

bool MainQueue::runOne() {
    auto task = core_.takeReady(clock_->now());
    if (!task) {
        return false;
    }
    // A task that throws a std::exception is logged and counts as run, so drain goes on.
    try {
        (*task)();
    } catch (const std::exception& e) {
        log(std::string("main queue: task failed: ") + e.what());
    }
    return true;
}

void MainQueue::drain() {
    while (runOne()) {
    }
}

} // namespace platform
