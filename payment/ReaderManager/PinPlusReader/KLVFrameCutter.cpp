/*
 * Buffers received bytes and hands them out piece by piece: append() adds at the end, and
 * takeFrame() is called repeatedly until it returns null. Validity is left to the frame object.
 */
#include "payment/ReaderManager/PinPlusReader/KLVFrameCutter.h"

#include <algorithm>

namespace payment {

namespace {

// How many bytes the piece at `front` takes; 0 while it is incomplete.
size_t frontPieceLength(const uint8_t* front, size_t size) {
    if (size == 0) {
        return 0;
    }
    if (front[0] != KLVFrameSTX) {
        // The search starts at the second byte, so a piece has at least one byte. With no STX
        // buffered, everything is taken.
        return static_cast<size_t>(std::find(front + 1, front + size, KLVFrameSTX) - front);
    }
    auto total = KLVFramedCommand::getRequiredTotalCommandLength(front, size);
    if (!total || size < *total) {
        return 0;
    }
    return *total;
}

} // namespace

void KLVFrameCutter::append(const platform::Bytes& bytes) {
    append(bytes.data(), bytes.size());
}

void KLVFrameCutter::append(const uint8_t* data, size_t size) {
    // Safe for offsets only: pointers into the buffer do not survive this.
    compact();
    buffer_.insert(buffer_.end(), data, data + size);
}

void KLVFrameCutter::clear() {
    buffer_.clear();
    offset_ = 0;
}

void KLVFrameCutter::compact() {
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<long>(offset_));
    offset_ = 0;
}

std::shared_ptr<KLVFramedCommand> KLVFrameCutter::takeFrame() {
    const uint8_t* front = buffer_.data() + offset_;
    size_t length = frontPieceLength(front, buffer_.size() - offset_);
    if (length == 0) {
        return nullptr;
    }
    // Copied before clear(), because `front` points into the buffer.
    platform::Bytes frame(front, front + length);
    offset_ += length;
    if (offset_ == buffer_.size()) {
        clear();
    }
    return KLVFramedCommand::commandWithFramedData(std::move(frame), direction_);
}

} // namespace payment
