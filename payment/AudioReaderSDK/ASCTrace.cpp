/*
 * Reads the wall clock in milliseconds; a clock adjustment can move it backwards.
 */
#include "payment/AudioReaderSDK/ASCTrace.h"

#include <sys/time.h>

namespace payment {

uint64_t PREFIX_getTickCount() {
    timeval now{};
    gettimeofday(&now, nullptr);
    return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_usec) / 1000;
}

} // namespace payment
