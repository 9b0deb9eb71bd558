#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// PDF417 codewords are numbers below 929; the check words are a Reed-Solomon code over the
// prime field of that size whose generator has the roots 3, 3^2, ... 3^k.
constexpr uint16_t kPdf417Modulus = 929;

// The number of check words of error-correction level 0..8: 2, 4, 8 ... 512.
size_t pdf417CheckWordCount(int level);

// The check words that follow `data` (length descriptor, data and padding codewords) in a
// symbol of error-correction level 0..8, highest-order first.
std::vector<uint16_t> pdf417CheckWords(const std::vector<uint16_t>& data, int level);
