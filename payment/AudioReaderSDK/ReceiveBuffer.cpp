/*
 * Holds bytes in arrival order in a fixed array whose first count_ entries are the unread ones.
 * Both append and read change count_ under the lock, so neither sees the other's work half done.
 */
#include "payment/AudioReaderSDK/ReceiveBuffer.h"

#include <algorithm>

namespace payment {

bool ReceiveBuffer::append(uint8_t byte) {
    std::lock_guard lock(mutex_);
    if (count_ >= capacity)
        return false;
    bytes_[count_++] = byte;
    return true;
}

std::size_t ReceiveBuffer::read(std::span<uint8_t> out) {
    std::lock_guard lock(mutex_);
    const std::size_t n = std::min(count_, out.size());
    std::copy_n(bytes_.begin(), n, out.begin());
    // Closes the gap so the oldest unread byte is again at index 0: with 10 held and 4 taken,
    // bytes 4 to 9 move to 0 to 5.
    std::copy(bytes_.begin() + static_cast<std::ptrdiff_t>(n),
              bytes_.begin() + static_cast<std::ptrdiff_t>(count_), bytes_.begin());
    count_ -= n;
    return n;
}

std::size_t ReceiveBuffer::count() const {
    std::lock_guard lock(mutex_);
    return count_;
}

void ReceiveBuffer::clear() {
    std::lock_guard lock(mutex_);
    count_ = 0;
}

std::vector<uint8_t> ReceiveBuffer::contents() const {
    std::lock_guard lock(mutex_);
    return {bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(count_)};
}

} // namespace payment
