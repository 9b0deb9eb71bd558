#pragma once

#include <chrono>
#include <memory>
#include <mutex>

namespace platform {

using Duration = std::chrono::steady_clock::duration;
using TimePoint = std::chrono::steady_clock::time_point;

constexpr Duration seconds(double s) {
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(s));
}
constexpr Duration milliseconds(long long ms) {
    return std::chrono::milliseconds(ms);
}

// The time base of the main queue's timers and of animations: the monotonic clock in the app,
// a virtual clock that tests move forward so that delays are tested without sleeping.
class Clock {
public:
    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
    virtual bool isVirtual() const { return false; }
};

class MonotonicClock final : public Clock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
};

class VirtualClock final : public Clock {
public:
    TimePoint now() const override {
        std::lock_guard lock(mutex_);
        return now_;
    }
    bool isVirtual() const override { return true; }
    void set(TimePoint t) {
        std::lock_guard lock(mutex_);
        if (t > now_) {
            now_ = t;
        }
    }

private:
    mutable std::mutex mutex_;
    TimePoint now_{std::chrono::hours(1)};
};

} // namespace platform
