/*
 * Assembles card frames and sends them, so that their bytes do not outlive the send.
 */
#include "payment/AudioReaderSDK/contactless/RFCardFrame.h"

#include "platform/foundation/SecureZero.h"

#include <algorithm>

namespace payment::rc663 {

std::vector<uint8_t> cardFrame(std::initializer_list<uint8_t> head,
                               std::initializer_list<FramePart> parts) {
    size_t size = head.size();
    for (const auto& part : parts) {
        size += part.length;
    }
    // Allocating the full size once leaves no outgrown buffers with key bytes behind.
    std::vector<uint8_t> frame(size);
    auto next = std::copy(head.begin(), head.end(), frame.begin());
    for (const auto& part : parts) {
        next = std::copy(part.data, part.data + part.length, next);
    }
    return frame;
}

int sendCardFrame(int kind, std::vector<uint8_t>& frame) {
    int result = rfCardCommand(kind, frame.data(), static_cast<int>(frame.size()));
    // Wiped on failure too, so a retry needs a newly built frame.
    platform::secureZero(frame);
    return result;
}

} // namespace payment::rc663
