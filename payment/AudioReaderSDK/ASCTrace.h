#pragma once

#include <cstddef>
#include <cstdint>

namespace payment {

// The driver's trace points. They produce no output: frames carry card data and keys, and the
// console must never see them.
template <typename... Arguments> inline void PREFIX_LOG(const char*, const Arguments&...) {}
inline void PREFIX_LOGDATA(const char*, const uint8_t*, size_t, bool) {}

// Milliseconds of the wall clock (seconds × 1000 + microseconds / 1000), for time-outs that
// the card functions count themselves.
uint64_t PREFIX_getTickCount();

} // namespace payment
