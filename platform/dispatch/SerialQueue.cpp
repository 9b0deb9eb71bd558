/*
 * Runs posted tasks and due timers one after another on a thread of its own. Queue and thread
 * share the State, so the loop in run can go on after the queue object is gone.
 */
#include "platform/dispatch/SerialQueue.h"

#include "platform/foundation/Log.h"

#include <exception>

namespace platform {

SerialQueue::SerialQueue(std::string label) : state_(std::make_shared<State>()) {
    state_->label = std::move(label);
    thread_ = std::thread([state = state_] { run(*state); });
}

SerialQueue::~SerialQueue() {
    state_->core.stop();
    // A thread cannot join itself; once detached, it keeps the State alive through the pointer it
    // captured.
    if (isCurrent()) {
        thread_.detach();
    } else {
        thread_.join();
    }
}

void SerialQueue::async(Task task) {
    ++state_->outstanding;
    // The core that stores this task is part of the State, so a shared pointer here would form a
    // cycle.
    state_->core.post([state = state_.get(), task = std::move(task)] {
        // The destructor lowers the count even when the task throws.
        struct Finished {
            std::atomic<size_t>& outstanding;
            ~Finished() { --outstanding; }
        } finished{state->outstanding};
        task();
    });
}

TimerId SerialQueue::after(Duration delay, Task task) {
    return state_->core.addTimer(std::chrono::steady_clock::now() + delay, std::move(task));
}

void SerialQueue::cancel(TimerId id) {
    state_->core.cancel(id);
}

bool SerialQueue::isCurrent() const {
    return thread_.get_id() == std::this_thread::get_id();
}

void SerialQueue::run(State& state) {
    for (;;) {
        while (auto task = state.core.takeReady(std::chrono::steady_clock::now())) {
            try {
                (*task)();
            } catch (const std::exception& e) {
                log(state.label + ": task failed: " + e.what());
            }
        }
        // Checked only when nothing is ready, so tasks posted before the stop still run.
        if (state.core.stopping()) {
            return;
        }
        auto deadline = state.core.nextDeadline();
        state.core.waitUntil(
            deadline ? *deadline : std::chrono::steady_clock::now() + std::chrono::seconds(60));
    }
}

} // namespace platform
