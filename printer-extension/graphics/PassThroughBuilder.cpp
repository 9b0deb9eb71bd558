/*
 * Collects command bytes in one buffer and copies them into a length-prefixed frame on request.
 * Framing does not clear the buffer, so a later frame repeats the earlier bytes.
 */
#include "printer-extension/graphics/PassThroughBuilder.h"

#include "printer-extension/graphics/LengthField.h"
#include "printer-extension/graphics/RasterRows.h"
#include "printer-extension/graphics/SCBEncoding.h"

platform::Bytes PassThroughBuilder::passThroughCommands() const {
    // An empty buffer passes and gives a frame with length 0.
    if (!fitsLengthField(commands_.size(), kWordLengthLimit, name_)) {
        return {};
    }
    platform::Bytes frame{0x1B, 0x1D, 0x42, peripheral_};
    SCBEncoding::appendLowHigh(frame, static_cast<int64_t>(commands_.size()));
    frame.insert(frame.end(), commands_.begin(), commands_.end());
    return frame;
}

void PassThroughBuilder::appendByte(uint8_t byte) {
    commands_.push_back(byte);
}

void PassThroughBuilder::appendData(const platform::Bytes& data) {
    commands_.insert(commands_.end(), data.begin(), data.end());
}

void PassThroughBuilder::appendBytes(const uint8_t* bytes, size_t length) {
    // A null pointer appends nothing, whatever the length says.
    if (bytes != nullptr) {
        commands_.insert(commands_.end(), bytes, bytes + length);
    }
}
