#pragma once

#include "platform/foundation/Bytes.h"

#include <cstdint>

// A byte-run code: two equal bytes start a repeat run, anything else a literal run that stops
// before the next pair of equal bytes; each run is at most maxRun bytes and starts with a header
// byte made from its length.
struct RunLengthCode {
    int64_t maxRun;
    uint8_t (*repeatHeader)(int64_t count);
    uint8_t (*literalHeader)(int64_t count);
};

// The packed band data of the OnyxPRNTL raster: (1 - count) for repeats, (count - 1) for literals.
extern const RunLengthCode kPackBits;
// The ESC/POS mobile raster code: (C0 | count) for repeats, (80 | count) for literals.
extern const RunLengthCode kMobileRunLength;

platform::Bytes runLengthEncode(const uint8_t* data, int64_t size, const RunLengthCode& code);
