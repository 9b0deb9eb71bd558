#include "payment/ReaderManager/PinPlusReader/ByteString.h"

#include <algorithm>

namespace payment {

std::string hexDescription(const platform::Bytes& bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
    return out;
}

uint16_t bigEndianUInt16At(const platform::Bytes& bytes, size_t offset) {
    if (offset > bytes.size() || bytes.size() - offset < 2) {
        return 0;
    }
    return static_cast<uint16_t>(bytes[offset] << 8 | bytes[offset + 1]);
}

std::string maskedHex(const platform::Bytes& bytes, size_t visible) {
    size_t shown = std::min(visible, bytes.size());
    std::string out =
        hexDescription(platform::Bytes(bytes.begin(), bytes.begin() + static_cast<long>(shown)));
    if (shown < bytes.size()) {
        out += "<" + std::to_string(bytes.size() - shown) + " bytes masked>";
    }
    return out;
}

} // namespace payment
