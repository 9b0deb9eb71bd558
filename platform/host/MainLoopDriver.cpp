/*
 * Ties the main queue to the GLib loop: a wake from the queue adds one idle source, and each run
 * drains the queue and then arms a single time-out for the next deadline. Both callbacks end in
 * runQueue, so the time-out is worked out afresh after each drain.
 */
#include "platform/host/MainLoopDriver.h"

#include "platform/dispatch/MainQueue.h"

#include <glib.h>

#include <chrono>

namespace platform {

MainLoopDriver::MainLoopDriver(std::shared_ptr<Clock> clock) {
    MainQueue& q = mainQueue();
    q.setClock(std::move(clock));
    q.bindToCurrentThread();
    q.setWakeHandler([this] { schedule(); });
    schedule();
}

MainLoopDriver::~MainLoopDriver() {
    mainQueue().setWakeHandler({});
    if (timerSource_) {
        g_source_remove(timerSource_);
    }
    if (idlePending_.load()) {
        g_source_remove(idleSource_);
    }
}

void MainLoopDriver::schedule() {
    if (!idlePending_.exchange(true)) {
        idleSource_ = g_idle_add(reinterpret_cast<GSourceFunc>(&MainLoopDriver::onIdle), this);
    }
}

int MainLoopDriver::onIdle(void* self) {
    auto* driver = static_cast<MainLoopDriver*>(self);
    // Cleared before the queue runs, so that a task posted during the run adds a new idle source
    // instead of being missed.
    driver->idlePending_.store(false);
    driver->runQueue();
    return G_SOURCE_REMOVE;
}

int MainLoopDriver::onTimer(void* self) {
    auto* driver = static_cast<MainLoopDriver*>(self);
    driver->timerSource_ = 0;
    driver->runQueue();
    return G_SOURCE_REMOVE;
}

void MainLoopDriver::runQueue() {
    MainQueue& q = mainQueue();
    q.drain();
    if (timerSource_) {
        g_source_remove(timerSource_);
        timerSource_ = 0;
    }
    auto next = q.nextDeadline();
    if (!next || (q.clock().isVirtual() && *next > q.clock().now())) {
        return;
    }
    // Rounded up so that the time-out does not end before the deadline: 1.2 ms becomes 2 ms, and
    // an overdue deadline becomes 0.
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - q.clock().now()).count();
    timerSource_ = g_timeout_add(static_cast<unsigned>(std::max<long long>(wait, 0)),
                                 reinterpret_cast<GSourceFunc>(&MainLoopDriver::onTimer), this);
}

} // namespace platform
