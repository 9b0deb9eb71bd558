/*
 * Defines the logo sizes and the appenders that turn a size and a logo number into printer bytes
 * in a caller-owned buffer.
 */
#pragma once

#include "platform/foundation/Bytes.h"

#include <cstdint>

// The values serve as table indexes in the encoder, so their order and the order of the table
// entries must change together.
enum SCBLogoSize : uint64_t {
    SCBLogoSizeNormal = 0,
    SCBLogoSizeDoubleWidth = 1,
    SCBLogoSizeDoubleHeight = 2,
    SCBLogoSizeDoubleWidthDoubleHeight = 3,
};

// Prints a logo held in the printer's memory under a number (1..255).
class SCBLogo {
public:
    static void appendOnyx(platform::Bytes& commands, uint64_t size, int64_t number);
    static void appendOnyxPRNT(platform::Bytes& commands, uint64_t size, int64_t number);
    static void appendOnyxGraphic(platform::Bytes& commands, uint64_t size, int64_t number);
    static void appendEscPos(platform::Bytes& commands, uint64_t size, int64_t number);
    static void appendEscPosMobile(platform::Bytes& commands, uint64_t size, int64_t number);
};
