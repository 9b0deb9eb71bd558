#pragma once

#include "platform/foundation/Bytes.h"

#include <cstdint>
#include <vector>

inline constexpr int32_t MAX_NUMBER_OF_POSITIONS_ONYXLINE = 16;
inline constexpr int32_t MAX_NUMBER_OF_POSITIONS_ESCPOS = 32;
inline constexpr int32_t MAX_NUMBER_OF_POSITIONS_ONYXDOT = 32;

// Sets the horizontal tab stops (in character columns); an empty list clears them all.
class SCBHorizontalTabPosition {
public:
    static void appendOnyx(platform::Bytes& commands, const std::vector<int64_t>& positions);
    static void appendOnyxGraphic(platform::Bytes& commands, const std::vector<int64_t>& positions);
    static void appendEscPos(platform::Bytes& commands, const std::vector<int64_t>& positions);
    static void appendEscPosMobile(platform::Bytes& commands,
                                   const std::vector<int64_t>& positions);
    static void appendOnyxDotImpact(platform::Bytes& commands,
                                    const std::vector<int64_t>& positions);

    // The stops a printer accepts: each clamped to 1..255, no duplicates, ascending, at most
    // maxNumberOfPositions of them (the smallest).
    static platform::Bytes createValidPositions(const std::vector<int64_t>& positions,
                                                int32_t maxNumberOfPositions);
};
