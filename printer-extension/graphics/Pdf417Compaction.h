#pragma once

#include "platform/foundation/Bytes.h"

#include <cstdint>
#include <vector>

// Mode latch codewords.
constexpr uint16_t kPdf417TextLatch = 900;
constexpr uint16_t kPdf417ByteLatch = 901;
constexpr uint16_t kPdf417NumericLatch = 902;
constexpr uint16_t kPdf417ByteLatchWholeGroups = 924;

// The data codewords of a message, without the length descriptor. A symbol starts in text
// compaction; runs of 13 or more digits go to numeric compaction, runs of 5 or more text
// characters to text compaction, and the bytes between them to byte compaction.
std::vector<uint16_t> pdf417DataCodewords(const platform::Bytes& message);
