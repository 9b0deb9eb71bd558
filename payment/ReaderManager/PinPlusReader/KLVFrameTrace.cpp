/*
 * Turns a frame into one line of text from its size and at most its first six bytes. Input that is
 * too short or does not begin with STX gives the size alone.
 */
#include "payment/ReaderManager/PinPlusReader/KLVFrameTrace.h"

#include <cstdio>

namespace payment {

namespace {

constexpr uint8_t kStx = 0x02;
constexpr size_t kUnprotectedHeader = 4;

std::string hexByte(uint8_t value) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

} // namespace

std::string frameTrace(const platform::Bytes& frame) {
    std::string size = std::to_string(frame.size()) + " bytes";
    if (frame.size() < kUnprotectedHeader || frame[0] != kStx) {
        return size;
    }
    std::string seq = "seq " + hexByte(frame[3]);
    // The same bit is the top bit of the length word in
    // KLVFramedCommand::getRequiredTotalCommandLength.
    if (frame[1] & 0x80) {
        return "protected frame, " + seq + ", " + size;
    }
    // Bytes 4 and 5 are read below, so six must be there.
    if (frame.size() < kUnprotectedHeader + 2) {
        return "frame, " + seq + ", " + size;
    }
    return "frame, " + seq + ", module " + hexByte(frame[4]) + " command " + hexByte(frame[5]) +
           ", " + size;
}

} // namespace payment
