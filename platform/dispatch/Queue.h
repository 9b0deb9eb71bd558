#pragma once

#include "platform/dispatch/Clock.h"

#include <cstdint>
#include <functional>

namespace platform {

using Task = std::function<void()>;
using TimerId = uint64_t;

// A serial task queue: tasks run one at a time in the order they were posted; timers run when
// their deadline has come, in deadline order.
class Queue {
public:
    virtual ~Queue() = default;

    virtual void async(Task task) = 0;
    // Runs the task once `delay` has passed on this queue's clock. The id cancels it.
    virtual TimerId after(Duration delay, Task task) = 0;
    virtual void cancel(TimerId id) = 0;
    // True when called from a task of this queue.
    virtual bool isCurrent() const = 0;

    // Runs the task on the queue and waits for it; from the queue itself it runs at once.
    void sync(const Task& task);
};

} // namespace platform
