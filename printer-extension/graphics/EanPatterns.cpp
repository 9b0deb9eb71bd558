/*
 * Supplies the digit patterns, check digit and guard bars from which EAN-type symbols are put
 * together. guardedHalves frames two runs of digits, each added by appendDigits, which picks a
 * pattern set per digit from a string of letters.
 */
#include "printer-extension/graphics/EanPatterns.h"

namespace ean {

namespace {
// Each R pattern is the L pattern with its modules inverted, and each G pattern is the R pattern
// reversed; a change to one table must keep this relation.
constexpr std::string_view kL[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                     "0110001", "0101111", "0111011", "0110111", "0001011"};
constexpr std::string_view kG[10] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                                     "0111001", "0000101", "0010001", "0001001", "0010111"};
constexpr std::string_view kR[10] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                                     "1001110", "1010000", "1000100", "1001000", "1110100"};
} // namespace

std::string_view patternL(int digit) {
    // The index is not checked, so `digit` must be 0..9.
    return kL[digit];
}
std::string_view patternG(int digit) {
    return kG[digit];
}
std::string_view patternR(int digit) {
    return kR[digit];
}

uint8_t checkDigit(const uint8_t* data, size_t count, int oddWeight, int evenWeight) {
    uint8_t sum = 0;
    for (size_t i = 0; i < count; ++i) {
        int weight = i % 2 == 0 ? oddWeight : evenWeight;
        sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(data[i] - '0') * weight);
    }
    // For 123456789012 with weights 1 and 3 the sum is 26 + 66 = 92, giving "8"; the outer % 10
    // turns 10 into 0.
    return static_cast<uint8_t>('0' + (10 - sum % 10) % 10);
}

bool appendDigits(std::string& elements, const uint8_t* digits, std::string_view sets) {
    for (size_t i = 0; i < sets.size(); ++i) {
        if (!isDigit(digits[i])) {
            // Patterns already appended stay in `elements`, so the caller has to discard the
            // string.
            return false;
        }
        int d = digits[i] - '0';
        elements += sets[i] == 'L' ? patternL(d) : sets[i] == 'G' ? patternG(d) : patternR(d);
    }
    return true;
}

std::optional<std::string> guardedHalves(const uint8_t* left, std::string_view leftSets,
                                         const uint8_t* right, size_t rightCount) {
    std::string elements = "101";
    if (!appendDigits(elements, left, leftSets)) {
        return std::nullopt;
    }
    elements += "01010";
    if (!appendDigits(elements, right, std::string(rightCount, 'R'))) {
        return std::nullopt;
    }
    return elements + "101";
}

} // namespace ean
