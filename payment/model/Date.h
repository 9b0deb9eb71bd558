#pragma once

#include <chrono>

namespace payment {

// An instant, as the back end's date texts name them.
using Date = std::chrono::system_clock::time_point;

} // namespace payment
