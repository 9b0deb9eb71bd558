#include "payment/ReaderManager/PinPlusReader/KLVFrameCutter.h"

#include <algorithm>

namespace payment {

namespace {

// How many bytes the piece at the front of the buffer takes; 0 while it is incomplete.
size_t frontPieceLength(const platform::Bytes& buffer) {
    if (buffer.empty()) {
        return 0;
    }
    if (buffer.front() != KLVFrameSTX) {
        auto stx = std::find(buffer.begin() + 1, buffer.end(), KLVFrameSTX);
        return static_cast<size_t>(stx - buffer.begin());
    }
    auto total = KLVFramedCommand::getRequiredTotalCommandLength(buffer);
    if (!total || buffer.size() < *total) {
        return 0;
    }
    return *total;
}

} // namespace

void KLVFrameCutter::append(const platform::Bytes& bytes) {
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

void KLVFrameCutter::append(const uint8_t* data, size_t size) {
    buffer_.insert(buffer_.end(), data, data + size);
}

std::shared_ptr<KLVFramedCommand> KLVFrameCutter::takeFrame() {
    return takeFrame(buffer_, direction_);
}

std::shared_ptr<KLVFramedCommand> KLVFrameCutter::takeFrame(platform::Bytes& buffer,
                                                            uint64_t direction) {
    size_t length = frontPieceLength(buffer);
    if (length == 0) {
        return nullptr;
    }
    platform::Bytes piece(buffer.begin(), buffer.begin() + static_cast<long>(length));
    buffer.erase(buffer.begin(), buffer.begin() + static_cast<long>(length));
    return KLVFramedCommand::commandWithFramedData(piece, direction);
}

} // namespace payment
