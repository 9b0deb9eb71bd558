#include "payment/webservice/Utf8.h"

namespace payment {

namespace {

// The length of the sequence a lead byte starts and the smallest value it may encode; 0 for a
// byte that cannot lead.
std::pair<size_t, char32_t> sequenceOf(unsigned char lead) {
    if (lead < 0x80) {
        return {1, 0};
    }
    if ((lead & 0xE0) == 0xC0) {
        return {2, 0x80};
    }
    if ((lead & 0xF0) == 0xE0) {
        return {3, 0x800};
    }
    if ((lead & 0xF8) == 0xF0) {
        return {4, 0x10000};
    }
    return {0, 0};
}

} // namespace

bool isValidUtf8(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        auto lead = static_cast<unsigned char>(bytes[i]);
        auto [length, smallest] = sequenceOf(lead);
        if (length == 0 || i + length > bytes.size()) {
            return false;
        }
        char32_t value = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            value = (value << 6) | (next & 0x3F);
        }
        if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

} // namespace payment
