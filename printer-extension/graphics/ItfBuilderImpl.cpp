/*
 * Encodes digits in pairs as Interleaved 2 of 5, the first digit of a pair in the bars and the
 * second in the spaces between them. createImage evens out the digit count before
 * createElementString, which refuses an odd one.
 */
#include "printer-extension/graphics/ItfBuilderImpl.h"

#include "printer-extension/graphics/ModuleWidths.h"

#include <string_view>

namespace {
constexpr std::string_view kBars[10] = {"NNWWN", "WNNNW", "NWNNW", "WWNNN", "NNWNW",
                                        "WNWNN", "NWWNN", "NNNWW", "WNNWN", "NWNWN"};

bool isDigit(uint8_t byte) {
    return byte >= '0' && byte <= '9';
}
} // namespace

std::optional<std::string> ItfBuilderImpl::createElementString(const platform::Bytes& digits) {
    if (digits.size() % 2 != 0) {
        return std::nullopt;
    }
    std::string elements = "NnNn";
    for (size_t i = 0; i + 1 < digits.size(); i += 2) {
        if (!isDigit(digits[i]) || !isDigit(digits[i + 1])) {
            return std::nullopt;
        }
        std::string_view bars = kBars[digits[i] - '0'];
        std::string_view spaces = kBars[digits[i + 1] - '0'];
        // "12" combines WNNNW and NWNNW into "WnNwNnNnWw".
        for (size_t k = 0; k < 5; ++k) {
            elements += bars[k];
            elements += static_cast<char>(spaces[k] == 'W' ? 'w' : 'n');
        }
    }
    return elements + "WnN";
}

void ItfBuilderImpl::createImage(const platform::Bytes& data, uint64_t width) {
    if (data.empty()) {
        return;
    }
    platform::Bytes digits = data;
    if (digits.size() % 2 != 0) {
        // The padded copy is also used as the text, so "123" is both encoded and shown as "0123".
        digits.insert(digits.begin(), '0');
    }
    moduleWidths::WideNarrow widths = moduleWidths::itf(width);
    drawWideNarrow(createElementString(digits), widths.wide, widths.narrow, digits);
}
