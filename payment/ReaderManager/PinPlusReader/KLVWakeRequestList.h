#pragma once

#include "platform/foundation/Error.h"

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace payment {

// Wake requests waiting for the transport's answer. Requests made while a wake is under way
// join the waiting group; each answer of the transport settles the oldest group.
class KLVWakeRequestList {
public:
    using Callback = std::function<void(bool success, const std::optional<platform::Error>& error)>;

    void add(Callback callback);
    // The callbacks of the oldest group, removed; none when nothing waits.
    std::vector<Callback> takeOldestGroup();

private:
    std::mutex mutex_;
    std::deque<std::deque<Callback>> groups_;
};

} // namespace payment
