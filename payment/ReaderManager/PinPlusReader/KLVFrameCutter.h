#pragma once

#include "payment/ReaderManager/PinPlusReader/KLVDirection.h"
#include "payment/ReaderManager/PinPlusReader/KLVFramedCommand.h"
#include "platform/foundation/Bytes.h"

#include <cstddef>
#include <memory>

namespace payment {

// Cuts received bytes into frames. A frame is taken as soon as as many bytes are buffered as its
// header names; its framing, CRC and content are judged afterwards (isValid), so a corrupted
// length still takes the bytes it names. Bytes before an STX are taken on their own as one
// invalid piece, so that the link can answer them and the next frame starts at its STX.
// Frames are cut at a read offset and the taken bytes leave the buffer once, when more bytes
// come: a burst of many frames costs time in proportion to its length.
class KLVFrameCutter {
public:
    explicit KLVFrameCutter(uint64_t direction = KLVDirectionResponse) : direction_(direction) {}

    void append(const platform::Bytes& bytes);
    void append(const uint8_t* data, size_t size);
    // The frame (valid or not) at the front of the buffer, removed from it; none while the front
    // frame is incomplete.
    std::shared_ptr<KLVFramedCommand> takeFrame();
    void clear();
    size_t bufferedByteCount() const { return buffer_.size() - offset_; }

private:
    void compact();

    platform::Bytes buffer_;
    // Where the bytes not taken yet start.
    size_t offset_ = 0;
    uint64_t direction_;
};

} // namespace payment
