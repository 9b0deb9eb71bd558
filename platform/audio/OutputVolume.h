#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace platform::audio {

// The app's own output volume, 0 to 1: a gain applied to everything the app plays, before the
// sound server's volume. It leaves the machine's volume alone.
class OutputVolume {
public:
    float volume() const { return volume_.load(std::memory_order_relaxed); }
    // Values outside 0..1 are clamped; NaN is ignored.
    void setVolume(float volume);

    // Scales samples in place; nothing happens at full volume, so samples pass unchanged.
    void apply(float* samples, std::size_t count) const;
    void apply(int16_t* samples, std::size_t count) const;

private:
    std::atomic<float> volume_{1.0f};
};

} // namespace platform::audio
