/*
 * Builds echo requests from given or random bytes; the variants taking a length end in
 * echoWithPayloadData, which puts the response length ahead of the bytes.
 */
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadRequestEcho.h"

#include <random>

namespace payment {

std::shared_ptr<KLVCommandPayloadRequestEcho>
KLVCommandPayloadRequestEcho::echoWithPayloadData(const platform::Bytes& bytes,
                                                  unsigned responseLength) {
    platform::Bytes data;
    data.reserve(bytes.size() + 2);
    // High byte first: 300 is 0x012C and goes out as 01 2C.
    data.push_back(static_cast<uint8_t>(responseLength >> 8 & 0xFF));
    data.push_back(static_cast<uint8_t>(responseLength & 0xFF));
    data.insert(data.end(), bytes.begin(), bytes.end());
    return makePayload<KLVCommandPayloadRequestEcho>(KLVCommandEcho.commandID,
                                                     KLVCommandEcho.moduleID, data);
}

std::shared_ptr<KLVCommandPayloadRequestEcho>
KLVCommandPayloadRequestEcho::echoWithPayloadLength(size_t payloadLength, unsigned responseLength) {
    // Bounds the allocation only. The two ids and two length bytes count as well, so payloadBytes
    // still refuses anything above the maximum less 4.
    if (payloadLength > KLVMaximumPayloadLength) {
        return nullptr;
    }
    // One generator per thread, seeded once, needs no lock.
    static thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<int> byte(0, 255);
    platform::Bytes bytes(payloadLength);
    for (uint8_t& b : bytes) {
        b = static_cast<uint8_t>(byte(generator));
    }
    return echoWithPayloadData(bytes, responseLength);
}

std::shared_ptr<KLVCommandPayloadRequestEcho>
KLVCommandPayloadRequestEcho::echoWithPayloadLength(size_t payloadLength) {
    return echoWithPayloadLength(payloadLength, static_cast<unsigned>(payloadLength));
}

} // namespace payment
