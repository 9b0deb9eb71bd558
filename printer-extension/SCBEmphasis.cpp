/*
 * Appends the command that switches emphasis; the graphic form appends nothing.
 */
#include "printer-extension/SCBEmphasis.h"

#include "printer-extension/SCBControlCode.h"
#include "printer-extension/SCBEncoding.h"

void SCBEmphasis::appendOnyx(platform::Bytes& commands, bool emphasis) {
    // On and off are two separate commands here, whereas ESC/POS uses one command with a raw 1 or
    // 0.
    SCBEncoding::append(commands, {SCBControlCodeESC, static_cast<uint8_t>(emphasis ? 'E' : 'F')});
}

void SCBEmphasis::appendOnyxGraphic(platform::Bytes&, bool) {}

void SCBEmphasis::appendEscPos(platform::Bytes& commands, bool emphasis) {
    SCBEncoding::append(commands, {SCBControlCodeESC, 'E', static_cast<uint8_t>(emphasis ? 1 : 0)});
}
