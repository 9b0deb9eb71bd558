/*
 * Encodes the underline switch as a digit behind the command prefix of each language. The raster
 * variant appends nothing.
 */
#include "printer-extension/SCBUnderLine.h"

#include "printer-extension/SCBControlCode.h"
#include "printer-extension/SCBEncoding.h"

namespace {
// ESC/POS printers take the two-dot underline; Onyx printers know only one thickness.
uint8_t escPosThickness(bool underLine) {
    return underLine ? '2' : '0';
}
} // namespace

void SCBUnderLine::appendOnyx(platform::Bytes& commands, bool underLine) {
    SCBEncoding::append(commands,
                        {SCBControlCodeESC, '-', static_cast<uint8_t>(underLine ? '1' : '0')});
}

void SCBUnderLine::appendOnyxGraphic(platform::Bytes&, bool) {}

void SCBUnderLine::appendEscPos(platform::Bytes& commands, bool underLine) {
    const uint8_t n = escPosThickness(underLine);
    // ESC '-' covers ordinary characters and FS '-' Kanji, so both get the same digit to keep
    // mixed text uniform. The mobile variant sends the first command only.
    SCBEncoding::append(commands, {SCBControlCodeESC, '-', n, SCBControlCodeFS, '-', n});
}

void SCBUnderLine::appendEscPosMobile(platform::Bytes& commands, bool underLine) {
    SCBEncoding::append(commands, {SCBControlCodeESC, '-', escPosThickness(underLine)});
}
