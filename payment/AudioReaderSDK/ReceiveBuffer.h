#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace payment {

// Demodulated bytes waiting for their reader. The audio thread appends while the reader takes
// from the front, so every access holds the lock; nothing here allocates except contents().
class ReceiveBuffer {
public:
    static constexpr std::size_t capacity = 1024;

    // Appends the byte unless the buffer is full; a full buffer drops it and answers false.
    bool append(uint8_t byte);
    // Takes up to out.size() bytes from the front and answers how many were taken.
    std::size_t read(std::span<uint8_t> out);
    std::size_t count() const;
    void clear();
    std::vector<uint8_t> contents() const;

private:
    mutable std::mutex mutex_;
    std::array<uint8_t, capacity> bytes_{};
    std::size_t count_ = 0;
};

} // namespace payment
