/*
 * Turns one spacing value into separate settings for the character sets a printer keeps, so that
 * text mixing them is spaced evenly. The value is first clamped to 0..7, and the wider sets are
 * then derived from it.
 */
#include "printer-extension/SCBCharacterSpace.h"

#include "printer-extension/SCBControlCode.h"
#include "printer-extension/SCBEncoding.h"

namespace {
// Out-of-range input is pinned, not rejected: 9 becomes 7 and -1 becomes 0.
uint8_t clampedSpace(int64_t space) {
    return SCBEncoding::clampToByte(space, 0, 7);
}

// ESC SP s, then the spacing of the wide (ESC 's') and the half-width (ESC 't') character sets.
void appendOnyxSpacing(platform::Bytes& commands, uint8_t s, uint8_t wide, uint8_t half) {
    SCBEncoding::append(commands, {SCBControlCodeESC, ' ', s, SCBControlCodeESC, 's', 0x00, wide,
                                   SCBControlCodeESC, 't', 0x00, half});
}
} // namespace

void SCBCharacterSpace::appendOnyx(platform::Bytes& commands, int64_t space) {
    const uint8_t s = clampedSpace(space);
    // Wide characters get double the space: 3 sends 3, 6 and 3.
    appendOnyxSpacing(commands, s, static_cast<uint8_t>(2 * s), s);
}

void SCBCharacterSpace::appendOnyxGraphic(platform::Bytes&, int64_t) {}

void SCBCharacterSpace::appendEscPos(platform::Bytes& commands, int64_t space) {
    const uint8_t s = clampedSpace(space);
    SCBEncoding::append(commands, {SCBControlCodeESC, ' ', s, SCBControlCodeFS, 'S', 0x00,
                                   static_cast<uint8_t>(2 * s)});
}

void SCBCharacterSpace::appendOnyxDotImpact(platform::Bytes& commands, int64_t space) {
    const uint8_t s = clampedSpace(space);
    // Dot-impact printers get fixed extras on top: 3 sends 3, 10 and 5.
    appendOnyxSpacing(commands, s, static_cast<uint8_t>(2 * s + 4), static_cast<uint8_t>(s + 2));
}
