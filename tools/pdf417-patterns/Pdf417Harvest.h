#pragma once

#include "printer-extension/graphics/Pdf417Patterns.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The codeword patterns as read off symbols that zxing-cpp's writer draws for random binary
// messages. The messages' codewords (byte compaction, padding, check words, row indicators) are
// computed here, so each 17-module pattern of a row names a codeword value in that row's
// cluster. Every value is seen more than once; any pattern seen with two values, any value seen
// with two patterns, a start or stop pattern out of place or a value never seen is a fault.
struct HarvestedPdf417Patterns {
    std::array<std::array<uint32_t, kPdf417CodewordValues>, kPdf417Clusters> patterns{};
    std::vector<std::string> faults;
};

HarvestedPdf417Patterns harvestPdf417Patterns();
