#pragma once

#include "printer-port/Stopwatch.h"

#include <cstdint>

namespace printerport {

// The time a receive loop waits on: it notes when its wait began, asks whether more than a whole
// number of seconds has passed since, and pauses between two reads. A port waits in real time; a
// reader of recorded replies passes time of its own instead of sleeping.
class ReplyWait {
public:
    virtual ~ReplyWait() = default;

    virtual void restart() { watch_ = Stopwatch(); }
    virtual bool exceeded(int64_t limitSeconds) const { return watch_.exceeded(limitSeconds); }
    virtual void pause(int millis) { pauseMillis(millis); }

private:
    Stopwatch watch_;
};

} // namespace printerport
