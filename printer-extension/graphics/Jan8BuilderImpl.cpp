/*
 * Builds an 8-digit EAN symbol of 67 modules, four digits in each half, after computing the last
 * digit from the first seven.
 */
#include "printer-extension/graphics/Jan8BuilderImpl.h"

#include "printer-extension/graphics/EanPatterns.h"

std::optional<std::string> Jan8BuilderImpl::createElementString(const platform::Bytes& digits) {
    if (digits.size() != 8) {
        return std::nullopt;
    }
    return ean::guardedHalves(digits.data(), "LLLL", digits.data() + 4, 4);
}

void Jan8BuilderImpl::createImage(const platform::Bytes& data, uint64_t width) {
    if (data.size() != 7 && data.size() != 8) {
        return;
    }
    platform::Bytes digits(data.begin(), data.begin() + 7);
    // The weights start with 3 here: 1234567 sums to 48 + 12 = 60, so the check digit is "0".
    digits.push_back(ean::checkDigit(digits.data(), 7, 3, 1));
    drawModules(createElementString(digits), width, digits);
}
