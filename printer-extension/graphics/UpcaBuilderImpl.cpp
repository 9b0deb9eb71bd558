/*
 * Recomputes the check digit from the first eleven digits, encodes all twelve and draws them with
 * eleven as text.
 */
#include "printer-extension/graphics/UpcaBuilderImpl.h"

#include "printer-extension/graphics/EanPatterns.h"

std::optional<std::string> UpcaBuilderImpl::createElementString(const platform::Bytes& digits) {
    if (digits.size() != 12) {
        return std::nullopt;
    }
    return ean::guardedHalves(digits.data(), "LLLLLL", digits.data() + 6, 6);
}

void UpcaBuilderImpl::createImage(const platform::Bytes& data, uint64_t width) {
    if (data.size() != 11 && data.size() != 12) {
        return;
    }
    platform::Bytes digits(data.begin(), data.begin() + 11);
    // A supplied twelfth digit is ignored. For 12345678901 the sum is 3 x 26 + 20 = 98, so the
    // check digit is 2.
    digits.push_back(ean::checkDigit(digits.data(), 11, 3, 1));
    drawModules(createElementString(digits), width,
                platform::Bytes(digits.begin(), digits.begin() + 11));
}
