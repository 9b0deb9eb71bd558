/*
 * Measures the frame at the start of a receive buffer and locates any data block inside it. The
 * first byte gives the status length, and each later field is read only once enough bytes have
 * arrived. An incomplete result asks the caller to retry with more bytes.
 */
#include "printer-port/OnyxFrame.h"

#include "printer-port/StatusDecoding.h"

#include <algorithm>

namespace printerport {

namespace {

size_t bigEndian16(const uint8_t* p) {
    return size_t(p[0]) << 8 | p[1];
}

void findDataBlock(const uint8_t* ext, size_t extLength, OnyxFrame& frame, size_t extOffset) {
    for (size_t marker : {size_t(2), size_t(4)}) {
        size_t header = marker + 4;
        if (extLength >= header && ext[marker] == ':' && ext[marker + 1] == 'B') {
            frame.hasData = true;
            frame.dataOffset = extOffset + header;
            // The stated length is capped at what the extension really holds, so the block cannot
            // run past the frame.
            frame.dataLength = std::min(bigEndian16(ext + marker + 2), extLength - header);
            return;
        }
    }
}

} // namespace

OnyxFrame parseOnyxFrame(const uint8_t* bytes, size_t length) {
    OnyxFrame frame;
    if (length == 0) {
        return frame;
    }
    frame.statusLength = CalculateStatusLength(bytes[0]);
    if (frame.statusLength == 0) {
        frame.state = OnyxFrame::Invalid;
        return frame;
    }
    if (length < frame.statusLength) {
        return frame;
    }
    frame.frameLength = frame.statusLength;
    if ((bytes[1] & 0x80) == 0) {
        frame.state = OnyxFrame::Complete;
        return frame;
    }
    if (length < frame.statusLength + 2) {
        return frame;
    }
    size_t extLength = bigEndian16(bytes + frame.statusLength);
    size_t extOffset = frame.statusLength + 2;
    if (length < extOffset + extLength) {
        return frame;
    }
    // With a 9-byte status and extension length 10, the extension starts at 11 and the frame is 21
    // bytes; a marker at 2 puts data at 17.
    frame.frameLength = extOffset + extLength;
    findDataBlock(bytes + extOffset, extLength, frame, extOffset);
    frame.state = OnyxFrame::Complete;
    return frame;
}

} // namespace printerport
