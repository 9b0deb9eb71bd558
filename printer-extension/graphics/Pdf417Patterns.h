#pragma once

#include <cstdint>

// The bar-space pattern of every codeword value in each of the three clusters that PDF417 rows
// take in turn: 17 modules, the leftmost in the highest bit, 1 for a bar.
constexpr int kPdf417Clusters = 3;
constexpr int kPdf417CodewordValues = 929;
constexpr int kPdf417PatternModules = 17;
extern const uint32_t kPdf417Patterns[kPdf417Clusters][kPdf417CodewordValues];
