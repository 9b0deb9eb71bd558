/*
 * Builds a 13-digit EAN symbol: createImage completes the digits with a check digit, and
 * createElementString lays out twelve of them between guard bars.
 */
#include "printer-extension/graphics/Jan13BuilderImpl.h"

#include "printer-extension/graphics/EanPatterns.h"

namespace {
// Parity of digits 2..7 by the first digit.
constexpr std::string_view kParity[10] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                          "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};
} // namespace

std::optional<std::string> Jan13BuilderImpl::createElementString(const platform::Bytes& digits) {
    if (digits.size() != 13) {
        return std::nullopt;
    }
    // The first digit has no modules of its own and shows only in the parity: a leading 1 selects
    // LLGLGG for the next six digits.
    std::string_view parity = ean::isDigit(digits[0]) ? kParity[digits[0] - '0'] : kParity[0];
    return ean::guardedHalves(digits.data() + 1, parity, digits.data() + 7, 6);
}

void Jan13BuilderImpl::createImage(const platform::Bytes& data, uint64_t width) {
    if (data.size() != 12 && data.size() != 13) {
        return;
    }
    platform::Bytes digits(data.begin(), data.begin() + 12);
    digits.push_back(ean::checkDigit(digits.data(), 12, 1, 3));
    drawModules(createElementString(digits), width, digits);
}
