#pragma once

#include <cstdint>

namespace payment {

// Which way a message travels: a request goes from the host to the reader; everything received
// from the reader is a response.
inline constexpr uint64_t KLVDirectionRequest = 0;
inline constexpr uint64_t KLVDirectionResponse = 1;

} // namespace payment
