/*
 * Appends the black-mark setting; the PRNT, graphic and mobile forms append nothing.
 */
#include "printer-extension/SCBBlackMark.h"

#include "printer-extension/SCBControlCode.h"
#include "printer-extension/SCBEncoding.h"

void SCBBlackMark::appendOnyx(platform::Bytes& commands, int64_t type) {
    // The setting travels as an ASCII digit: 2 gives '0' + 2 = '2', while 3 or -1 gives '0'.
    const uint8_t n = (type == 1 || type == 2) ? static_cast<uint8_t>('0' + type) : '0';
    SCBEncoding::append(commands, {SCBControlCodeESC, SCBControlCodeRS, 'm', n});
}

void SCBBlackMark::appendOnyxPRNT(platform::Bytes&, int64_t) {}

void SCBBlackMark::appendOnyxGraphic(platform::Bytes&, int64_t) {}

// ESC/POS output is the same bytes, so a change to appendOnyx changes this form too.
void SCBBlackMark::appendEscPos(platform::Bytes& commands, int64_t type) {
    appendOnyx(commands, type);
}

void SCBBlackMark::appendEscPosMobile(platform::Bytes&, int64_t) {}
