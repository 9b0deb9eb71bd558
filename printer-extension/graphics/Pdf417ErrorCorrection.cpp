/*
 * Computes Reed-Solomon check words with arithmetic modulo 929. It builds the generator polynomial
 * for the level, divides the data by it, and returns the negated remainder, so that data and check
 * words together are divisible by the generator.
 */
#include "printer-extension/graphics/Pdf417ErrorCorrection.h"

namespace {

uint32_t product(uint32_t a, uint32_t b) {
    // Operands below 929 give products below 863041, well within 32 bits.
    return a * b % kPdf417Modulus;
}

uint32_t negated(uint32_t a) {
    // The outer modulo keeps 0 as 0 instead of 929.
    return (kPdf417Modulus - a) % kPdf417Modulus;
}

// (x - 3)(x - 3^2)...(x - 3^k) without its leading 1, lowest order first.
std::vector<uint32_t> generator(size_t k) {
    std::vector<uint32_t> g(k + 1, 0);
    g[0] = 1;
    uint32_t root = 1;
    for (size_t degree = 1; degree <= k; ++degree) {
        root = product(root, 3);
        // Runs downwards because g[j - 1] must still hold its old value. For k = 2 the result is
        // 27, 917, from x^2 - 12x + 27.
        for (size_t j = degree; j > 0; --j) {
            g[j] = (g[j - 1] + product(negated(root), g[j])) % kPdf417Modulus;
        }
        g[0] = product(negated(root), g[0]);
    }
    g.pop_back();
    return g;
}

} // namespace

size_t pdf417CheckWordCount(int level) {
    return size_t{2} << level;
}

std::vector<uint16_t> pdf417CheckWords(const std::vector<uint16_t>& data, int level) {
    size_t k = pdf417CheckWordCount(level);
    std::vector<uint32_t> g = generator(k);
    // The remainder of data(x) * x^k divided by the generator, by long division.
    std::vector<uint32_t> remainder(k, 0);
    for (uint16_t word : data) {
        uint32_t factor = (word + remainder[k - 1]) % kPdf417Modulus;
        for (size_t j = k - 1; j > 0; --j) {
            remainder[j] = (remainder[j - 1] + negated(product(factor, g[j]))) % kPdf417Modulus;
        }
        remainder[0] = negated(product(factor, g[0]));
    }
    std::vector<uint16_t> check(k);
    for (size_t j = 0; j < k; ++j) {
        check[j] = static_cast<uint16_t>(negated(remainder[k - 1 - j]));
    }
    return check;
}
