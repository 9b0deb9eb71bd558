#pragma once

#include "platform/dispatch/Queue.h"
#include "platform/dispatch/TaskQueueCore.h"

#include <atomic>
#include <string>
#include <thread>

namespace platform {

// A queue with a thread of its own. Its timers use the monotonic clock. Destroying it runs the
// tasks already posted, drops pending timers and joins the thread;
// so it must not be destroyed by one of its own tasks.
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
    const std::string& label() const { return label_; }
    // Tasks posted with async and not yet finished (the one running included): tests that move
    // virtual time hold it while background work is still to run.
    size_t outstanding() const { return outstanding_.load(); }

private:
    void run();

    std::string label_;
    TaskQueueCore core_;
    std::atomic<size_t> outstanding_{0};
    std::thread thread_;
};

} // namespace platform
