/*
 * Reads a leading integer digit by digit, building the magnitude first and applying the sign last.
 */
#include "payment/model/LeadingInteger.h"

namespace payment {

long long leadingIntegerValue(std::string_view text) {
    constexpr long long kLimit = 1'000'000'000;
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Checked after each digit, so value peaks at 9,999,999,999 before being clamped, well
        // within a long long.
        if (value >= kLimit) {
            value = kLimit;
            break;
        }
    }
    return negative ? -value : value;
}

} // namespace payment
