#include "platform/dispatch/SerialQueue.h"

#include "platform/foundation/Log.h"

#include <exception>

namespace platform {

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)) {
    thread_ = std::thread([this] { run(); });
}

SerialQueue::~SerialQueue() {
    core_.stop();
    thread_.join();
}

void SerialQueue::async(Task task) {
    ++outstanding_;
    core_.post([this, task = std::move(task)] {
        struct Finished {
            std::atomic<size_t>& outstanding;
            ~Finished() { --outstanding; }
        } finished{outstanding_};
        task();
    });
}

TimerId SerialQueue::after(Duration delay, Task task) {
    return core_.addTimer(std::chrono::steady_clock::now() + delay, std::move(task));
}

void SerialQueue::cancel(TimerId id) {
    core_.cancel(id);
}

bool SerialQueue::isCurrent() const {
    return thread_.get_id() == std::this_thread::get_id();
}

void SerialQueue::run() {
    for (;;) {
        while (auto task = core_.takeReady(std::chrono::steady_clock::now())) {
            try {
                (*task)();
            } catch (const std::exception& e) {
                log(label_ + ": task failed: " + e.what());
            }
        }
        if (core_.stopping()) {
            return;
        }
        auto deadline = core_.nextDeadline();
        core_.waitUntil(deadline ? *deadline
                                 : std::chrono::steady_clock::now() + std::chrono::seconds(60));
    }
}

} // namespace platform
