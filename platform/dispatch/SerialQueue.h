#pragma once

#include "platform/dispatch/Queue.h"
#include "platform/dispatch/TaskQueueCore.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace platform {

// A queue with a thread of its own. Its timers use the monotonic clock. Destroying it runs the
// tasks already posted, drops pending timers and joins the thread. One of its own tasks may
// destroy it too (an owner whose last reference a task held): the thread then finishes that
// task and the ones already posted, and ends by itself.
class SerialQueue final : public Queue {
public:
    explicit SerialQueue(std::string label);
    ~SerialQueue() override;
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void async(Task task) override;
    TimerId after(Duration delay, Task task) override;
    void cancel(TimerId id) override;
    bool isCurrent() const override;
    const std::string& label() const { return state_->label; }
    // Tasks posted with async and not yet finished (the one running included): tests that move
    // virtual time hold it while background work is still to run.
    size_t outstanding() const { return state_->outstanding.load(); }

private:
    // What the thread works on; it may outlive the queue.
    struct State {
        std::string label;
        TaskQueueCore core;
        std::atomic<size_t> outstanding{0};
    };
    static void run(State& state);

    std::shared_ptr<State> state_;
    std::thread thread_;
};

} // namespace platform
