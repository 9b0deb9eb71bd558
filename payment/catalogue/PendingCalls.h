#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace payment::catalogue {

// Counts the server calls of a commit that have not called back, so that the commit queue can
// wait for them while the main queue stays free to receive their answers.
class PendingCalls {
public:
    void enter();
    void leave();
    // Returns once every call entered so far has left.
    void wait();

private:
    std::mutex mutex_;
    std::condition_variable allLeft_;
    size_t pending_ = 0;
};

} // namespace payment::catalogue
