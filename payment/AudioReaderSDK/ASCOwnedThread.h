#pragma once

#include <thread>
#include <utility>

namespace payment {

// A background thread of the driver, joined when the driver goes. When the driver goes on that
// very thread (the thread held the last reference), it is let run out on its own instead: it
// only has to notice that the driver is gone.
class ASCOwnedThread {
public:
    ASCOwnedThread() = default;
    ASCOwnedThread(const ASCOwnedThread&) = delete;
    ASCOwnedThread& operator=(const ASCOwnedThread&) = delete;
    ~ASCOwnedThread() { finish(); }

    // Waits for the previous run, then starts `body`.
    template <typename Body> void start(Body body) {
        finish();
        thread_ = std::thread(std::move(body));
    }

private:
    void finish() {
        if (!thread_.joinable()) {
            return;
        }
        if (thread_.get_id() == std::this_thread::get_id()) {
            thread_.detach();
        } else {
            thread_.join();
        }
    }

    std::thread thread_;
};

} // namespace payment
