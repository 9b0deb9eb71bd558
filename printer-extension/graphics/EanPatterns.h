#pragma once

#include "platform/foundation/Bytes.h"

#include <optional>
#include <string>
#include <string_view>

// The digit patterns shared by EAN-13, EAN-8, UPC-A and UPC-E: set L (odd parity), set G (even
// parity) and set R (right half), seven modules each.
namespace ean {

std::string_view patternL(int digit);
std::string_view patternG(int digit);
std::string_view patternR(int digit);

inline bool isDigit(uint8_t byte) {
    return byte >= '0' && byte <= '9';
}

// Check digit over `data` as an ASCII digit: each byte minus '0' weighted by `oddWeight` at
// positions 1, 3, ... and `evenWeight` at 2, 4, ... (counted from 1), summed in 8 bits.
uint8_t checkDigit(const uint8_t* data, size_t count, int oddWeight, int evenWeight);

// Appends the patterns of `digits` by a parity string of 'L'/'G'/'R' letters; none when a byte is
// not a digit.
bool appendDigits(std::string& elements, const uint8_t* digits, std::string_view sets);

// "101", the left digits by `leftSets`, "01010", `rightCount` digits from set R, "101"; none
// when a byte is not a digit.
std::optional<std::string> guardedHalves(const uint8_t* left, std::string_view leftSets,
                                         const uint8_t* right, size_t rightCount);

} // namespace ean
