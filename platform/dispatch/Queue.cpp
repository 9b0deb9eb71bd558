/*
 * Blocks the caller on a promise until the task has run; on the queue's own thread that wait would
 * never end.
 */
#include "platform/dispatch/Queue.h"

#include <future>

namespace platform {

void Queue::sync(const Task& task) {
    if (isCurrent()) {
        task();
        return;
    }
    std::promise<void> done;
    async([&] {
        task();
        done.set_value();
    });
    done.get_future().wait();
}

} // namespace platform
