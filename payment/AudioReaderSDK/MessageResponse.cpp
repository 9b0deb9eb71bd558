/*
 * Converts between raw bytes and the CID message layout: parse reads a reply, cidMessage lays out
 * a command, and the constructor turns a failed parse into the empty record.
 */
#include "payment/AudioReaderSDK/MessageResponse.h"

#include <algorithm>

namespace payment {

MessageResponse::MessageResponse(const std::optional<platform::Bytes>& bytes) {
    if (bytes) {
        *this = parse(*bytes).value_or(MessageResponse{});
    }
}

std::optional<MessageResponse> MessageResponse::parse(const platform::Bytes& bytes) {
    if (bytes.empty()) {
        return MessageResponse{};
    }
    if (bytes.size() < kHeaderSize) {
        return std::nullopt;
    }
    const size_t length = static_cast<size_t>(bytes[2] << 8 | bytes[3]);
    // The header check above keeps this subtraction from wrapping; 6 bytes present allow a length
    // of at most 2.
    if (length > bytes.size() - kHeaderSize) {
        return std::nullopt;
    }
    MessageResponse record;
    record.cid_ = bytes[0];
    record.reserved_ = bytes[1];
    const auto start = bytes.begin() + kHeaderSize;
    record.data_ = platform::Bytes(start, start + static_cast<std::ptrdiff_t>(length));
    return record;
}

platform::Bytes cidMessage(int cid, const platform::Bytes& data) {
    // The new bytes start as zero, which is what leaves the reserved byte 1 at 0x00.
    platform::Bytes message(MessageResponse::kHeaderSize + data.size());
    message[0] = static_cast<uint8_t>(cid & 0xFF);
    message[2] = static_cast<uint8_t>(data.size() >> 8 & 0xFF);
    message[3] = static_cast<uint8_t>(data.size() & 0xFF);
    std::copy(data.begin(), data.end(), message.begin() + MessageResponse::kHeaderSize);
    return message;
}

} // namespace payment
