/*
 * Builds the page mode entry sequence: enter the mode, set the print direction, then set the print
 * area. The direction bytes come from SCBPageModeRotation, and the area is written by the shared
 * appendArea. The graphic and dot-impact forms append nothing.
 */
#include "printer-extension/SCBBeginPageMode.h"

#include "printer-extension/SCBControlCode.h"
#include "printer-extension/SCBEncoding.h"
#include "printer-extension/SCBPageModeRotation.h"

#include <cmath>
#include <limits>

namespace {
// Truncated toward zero to a 32-bit number. A value no 32-bit number holds (or not a number)
// is pinned to the nearest end instead of being converted, which would be undefined.
int64_t truncatedDots(double value) {
    // This test has to come before the clamp: comparisons with NaN are false, so std::clamp would
    // hand NaN on to the cast.
    if (std::isnan(value)) {
        return 0;
    }
    // A double holds both 32-bit limits exactly, so the clamped value is in range for the cast.
    const double low = std::numeric_limits<int32_t>::min();
    const double high = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(value, low, high));
}

void appendArea(platform::Bytes& commands, const SCBRect& rect) {
    // The order x, y, width, height is the order of the command's fields. Each takes two bytes,
    // low first: 300.9 becomes 300 and is sent as 2C 01.
    for (double value : {rect.x, rect.y, rect.width, rect.height}) {
        SCBEncoding::appendLowHigh(commands, truncatedDots(value));
    }
}
} // namespace

void SCBBeginPageMode::appendOnyx(platform::Bytes& commands, const SCBRect& rect,
                                  int64_t rotation) {
    SCBEncoding::append(commands, {SCBControlCodeESC, SCBControlCodeGS, 'P', '0'});
    SCBPageModeRotation::appendOnyx(commands, rotation);
    SCBEncoding::append(commands, {SCBControlCodeESC, SCBControlCodeGS, 'P', '3'});
    appendArea(commands, rect);
}

void SCBBeginPageMode::appendOnyxGraphic(platform::Bytes&, const SCBRect&, int64_t) {}

void SCBBeginPageMode::appendEscPos(platform::Bytes& commands, const SCBRect& rect,
                                    int64_t rotation) {
    SCBEncoding::append(commands, {SCBControlCodeESC, 'L'});
    SCBPageModeRotation::appendEscPos(commands, rotation);
    SCBEncoding::append(commands, {SCBControlCodeESC, 'W'});
    appendArea(commands, rect);
}

void SCBBeginPageMode::appendOnyxDotImpact(platform::Bytes&, const SCBRect&, int64_t) {}
