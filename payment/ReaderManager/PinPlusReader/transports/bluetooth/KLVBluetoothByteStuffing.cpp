/*
 * Sends a zero byte as 0C and five other values as 0E followed by the byte with its high bits set,
 * and undoes this on reception: 00 0D 41 goes out as 0C 0E FD 41 0E 0E. The decoder keeps its
 * partial message and a pending escape between calls, so a message may arrive in pieces.
 */
#include "payment/ReaderManager/PinPlusReader/transports/bluetooth/KLVBluetoothByteStuffing.h"

#include <cstdint>

namespace payment {

using platform::Bytes;

namespace {
constexpr uint8_t kEscape = 0x0E;
constexpr uint8_t kZeroCode = 0x0C;

bool needsEscape(uint8_t byte) {
    return byte == 0x08 || byte == 0x0A || byte == 0x0C || byte == 0x0D || byte == 0x0E;
}
} // namespace

Bytes dataByEncodingData(const Bytes& data) {
    if (data.empty()) {
        return {};
    }
    Bytes out;
    out.reserve(data.size() + data.size() / 4 + 2);
    for (uint8_t byte : data) {
        if (byte == 0x00) {
            out.push_back(kZeroCode);
        } else if (needsEscape(byte)) {
            out.push_back(kEscape);
            out.push_back(static_cast<uint8_t>(byte | 0xF0));
        } else {
            out.push_back(byte);
        }
    }
    out.push_back(kEscape);
    out.push_back(kEscape);
    return out;
}

void KLVBluetoothMessageDecoder::reset() {
    buffer_.clear();
    decodingDataOverlaps_ = false;
}

std::optional<Bytes> KLVBluetoothMessageDecoder::take(Bytes& input) {
    for (size_t i = 0; i < input.size(); ++i) {
        uint8_t byte = input[i];
        if (decodingDataOverlaps_) {
            decodingDataOverlaps_ = false;
            // FD turns back into 0D here; a byte below F0 after an escape ends the message,
            // whether or not it is a second 0E.
            if (byte >= 0xF0) {
                buffer_.push_back(static_cast<uint8_t>(byte & 0x0F));
                continue;
            }
            Bytes message = std::move(buffer_);
            // A moved-from buffer has no guaranteed content, so it is cleared before the next
            // message.
            reset();
            input.erase(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            return message;
        }
        if (byte == kEscape) {
            decodingDataOverlaps_ = true;
        } else {
            buffer_.push_back(byte == kZeroCode ? uint8_t{0x00} : byte);
        }
    }
    input.clear();
    return std::nullopt;
}

} // namespace payment
