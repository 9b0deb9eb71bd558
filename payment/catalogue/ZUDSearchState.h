#pragma once

#include "platform/dispatch/SerialQueue.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace payment::catalogue {

// What the search shares between the main thread and its queue: only the generation of the
// latest accepted search crosses threads, and only through the atomic.
struct SearchGeneration {
    std::atomic<uint64_t> value{0};
};

} // namespace payment::catalogue
