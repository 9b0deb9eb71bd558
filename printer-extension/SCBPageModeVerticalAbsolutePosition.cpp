/*
 * Sets the vertical position in page mode by sending a language-specific prefix followed by the
 * position as two bytes. The raster and dot-impact variants append nothing.
 */
#include "printer-extension/SCBPageModeVerticalAbsolutePosition.h"

#include "printer-extension/SCBControlCode.h"
#include "printer-extension/SCBEncoding.h"

void SCBPageModeVerticalAbsolutePosition::appendOnyx(platform::Bytes& commands, int64_t position) {
    SCBEncoding::append(commands, {SCBControlCodeESC, SCBControlCodeGS, 'P', '4'});
    SCBEncoding::appendLowHigh(commands, position);
}

void SCBPageModeVerticalAbsolutePosition::appendOnyxGraphic(platform::Bytes&, int64_t) {}

void SCBPageModeVerticalAbsolutePosition::appendEscPos(platform::Bytes& commands,
                                                       int64_t position) {
    SCBEncoding::append(commands, {SCBControlCodeGS, '$'});
    // The low byte goes first, so row 300 follows the prefix as 0x2C 0x01.
    SCBEncoding::appendLowHigh(commands, position);
}

void SCBPageModeVerticalAbsolutePosition::appendOnyxDotImpact(platform::Bytes&, int64_t) {}
