/*
 * Appends the command that switches inverted printing; the graphic form appends nothing.
 */
#include "printer-extension/SCBInvert.h"

#include "printer-extension/SCBControlCode.h"
#include "printer-extension/SCBEncoding.h"

void SCBInvert::appendOnyx(platform::Bytes& commands, bool invert) {
    // The ASCII digits '4' and '5' are the commands themselves, not arguments.
    SCBEncoding::append(commands, {SCBControlCodeESC, static_cast<uint8_t>(invert ? '4' : '5')});
}

void SCBInvert::appendOnyxGraphic(platform::Bytes&, bool) {}

void SCBInvert::appendEscPos(platform::Bytes& commands, bool invert) {
    SCBEncoding::append(commands, {SCBControlCodeGS, 'B', static_cast<uint8_t>(invert ? 1 : 0)});
}
