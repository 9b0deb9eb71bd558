#include "payment/AudioReaderSDK/ASCAsciiText.h"

namespace payment {

void appendAsciiText(std::span<const uint8_t> bytes, std::string& text) {
    // Room for the worst case at once: growing later would leave a copy in the old buffer.
    text.reserve(text.size() + 3 * bytes.size());
    for (uint8_t byte : bytes) {
        if (byte < 0x80) {
            text.push_back(static_cast<char>(byte));
        } else {
            text.append("\xEF\xBF\xBD");
        }
    }
}

} // namespace payment
