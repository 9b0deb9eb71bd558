/*
 * Encodes a paper feed measured in dots, as one binary byte or, for the raster language, as text.
 * Both Onyx variants drop a zero feed, while ESC/POS sends it.
 */
#include "printer-extension/SCBUnitFeed.h"

#include "printer-extension/SCBControlCode.h"
#include "printer-extension/SCBEncoding.h"

namespace {
// A feed beyond 255 is cut, not split into several commands: 300 feeds 255, and a negative value
// becomes 0.
uint8_t clampedDots(int64_t unit) {
    return SCBEncoding::clampToByte(unit, 0, 255);
}
} // namespace

void SCBUnitFeed::appendOnyx(platform::Bytes& commands, int64_t unit) {
    const uint8_t n = clampedDots(unit);
    if (n == 0) {
        return;
    }
    SCBEncoding::append(commands, {SCBControlCodeESC, 'I', n});
}

// The raster language takes the dot count as decimal text.
void SCBUnitFeed::appendOnyxGraphic(platform::Bytes& commands, int64_t unit) {
    const uint8_t n = clampedDots(unit);
    if (n == 0) {
        return;
    }
    SCBEncoding::append(commands, {SCBControlCodeESC, '*', 'r', 'Y'});
    SCBEncoding::appendDecimal(commands, n);
    // The NUL ends the number, so a feed of 32 is sent as the prefix, '3', '2', NUL.
    commands.push_back(SCBControlCodeNUL);
}

void SCBUnitFeed::appendEscPos(platform::Bytes& commands, int64_t unit) {
    SCBEncoding::append(commands, {SCBControlCodeESC, 'J', clampedDots(unit)});
}

void SCBUnitFeed::appendEscPosMobile(platform::Bytes& commands, int64_t unit) {
    appendEscPos(commands, unit);
}
