#pragma once

#include <chrono>
#include <cstdint>
#include <thread>

namespace printerport {

// The transports' time limits: whole seconds passed (difference of whole-second readings), or
// milliseconds, on the monotonic clock so that a wall-clock change neither ends nor stretches a
// wait.
class Stopwatch {
public:
    Stopwatch() : start_(std::chrono::steady_clock::now()) {}

    int64_t elapsedWholeSeconds() const {
        using std::chrono::duration_cast;
        using std::chrono::seconds;
        auto now = std::chrono::steady_clock::now();
        return duration_cast<seconds>(now.time_since_epoch()).count() -
               duration_cast<seconds>(start_.time_since_epoch()).count();
    }
    int64_t elapsedMillis() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - start_)
            .count();
    }
    // More than `limit` whole seconds have passed.
    bool exceeded(int64_t limitSeconds) const { return elapsedWholeSeconds() > limitSeconds; }

private:
    std::chrono::steady_clock::time_point start_;
};

inline void pauseMillis(int millis) {
    std::this_thread::sleep_for(std::chrono::milliseconds(millis));
}

} // namespace printerport
