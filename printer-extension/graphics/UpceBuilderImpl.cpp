/*
 * Shortens a UPC-A number to six digits by removing zeros, then draws it as UPC-E. The check digit
 * is taken from the full number and is not drawn as a digit: it selects the parity pattern of the
 * other six. A number that cannot be shortened stops before drawing.
 */
#include "printer-extension/graphics/UpceBuilderImpl.h"

#include "printer-extension/graphics/EanPatterns.h"

namespace {
// Parity of the six digits by the check digit, number system 0.
constexpr std::string_view kParity[10] = {"GGGLLL", "GGLGLL", "GGLLGL", "GGLLLG", "GLGGLL",
                                          "GLLGGL", "GLLLGG", "GLGLGL", "GLGLLG", "GLLGLG"};

// The six UPC-E digits of UPC-A digits d[1..11] (d[0] unused), or none.
std::optional<platform::Bytes> suppressZeros(const uint8_t* d) {
    auto is = [](uint8_t b, char c) {
        return b == static_cast<uint8_t>(c);
    };
    // The caller has already required d[1], d[7] and d[8] to be '0'. The last digit returned
    // records which zeros were removed: 01210000345 becomes 123451.
    if (is(d[5], '0') && is(d[6], '0')) {
        if (d[4] >= '0' && d[4] <= '2') {
            return platform::Bytes{d[2], d[3], d[9], d[10], d[11], d[4]};
        }
        // 01230000045 becomes 123453.
        if (is(d[9], '0')) {
            return platform::Bytes{d[2], d[3], d[4], d[10], d[11], '3'};
        }
    }
    if (is(d[9], '0') && is(d[10], '0')) {
        // d[5] is not '0' here, since that case returned above: 01234000005 becomes 123454.
        if (is(d[6], '0')) {
            return platform::Bytes{d[2], d[3], d[4], d[5], d[11], '4'};
        }
        // 01234500005 becomes 123455; the last digit doubles as the marker, so only 5 to 9 can
        // stand here.
        if (d[11] >= '5' && d[11] <= '9') {
            return platform::Bytes{d[2], d[3], d[4], d[5], d[6], d[11]};
        }
    }
    return std::nullopt;
}
} // namespace

std::optional<platform::Bytes> UpceBuilderImpl::createBarcodeData(const platform::Bytes& upca) {
    if (upca.size() != 11 && upca.size() != 12) {
        return std::nullopt;
    }
    uint8_t check = ean::checkDigit(upca.data(), 11, 3, 1);
    if (upca[0] != '0' || upca[6] != '0' || upca[7] != '0') {
        return std::nullopt;
    }
    uint8_t d[12];
    std::copy(upca.begin(), upca.begin() + 11, d + 1);
    std::optional<platform::Bytes> six = suppressZeros(d);
    if (!six) {
        return std::nullopt;
    }
    six->push_back(check);
    return six;
}

std::optional<std::string> UpceBuilderImpl::createElementString(const platform::Bytes& upce) {
    // The seventh byte must be a digit before it can index the parity table.
    if (upce.size() != 7 || !ean::isDigit(upce[6])) {
        return std::nullopt;
    }
    std::string elements = "101";
    if (!ean::appendDigits(elements, upce.data(), kParity[upce[6] - '0'])) {
        return std::nullopt;
    }
    // Start 3, digits 6 x 7 and end 6 make the 51 modules.
    return elements + "010101";
}

void UpceBuilderImpl::createImage(const platform::Bytes& data, uint64_t width) {
    std::optional<platform::Bytes> upce = createBarcodeData(data);
    if (!upce) {
        return;
    }
    drawModules(createElementString(*upce), width,
                platform::Bytes(upce->begin(), upce->begin() + 6));
}
