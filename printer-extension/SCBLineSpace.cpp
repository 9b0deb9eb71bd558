/*
 * Encodes a line spacing by choosing or clamping one argument byte and appending it behind an
 * escape prefix. The raster variant appends nothing.
 */
#include "printer-extension/SCBLineSpace.h"

#include "printer-extension/SCBControlCode.h"
#include "printer-extension/SCBEncoding.h"

// Onyx printers know two spacings only: 3 mm (up to 24 dots) and 4 mm.
void SCBLineSpace::appendOnyx(platform::Bytes& commands, int64_t lineSpace) {
    // A spacing of 24 gives '0' and 25 gives '1'; zero and negative values also take the '0'
    // branch.
    SCBEncoding::append(
        commands, {SCBControlCodeESC, 'z', static_cast<uint8_t>(lineSpace <= 24 ? '0' : '1')});
}

void SCBLineSpace::appendOnyxGraphic(platform::Bytes&, int64_t) {}

void SCBLineSpace::appendEscPos(platform::Bytes& commands, int64_t lineSpace) {
    // The ceiling is 127, so 200 is cut to 127 here but passes unchanged through
    // appendOnyxDotImpact.
    SCBEncoding::append(commands,
                        {SCBControlCodeESC, '3', SCBEncoding::clampToByte(lineSpace, 0, 127)});
}

void SCBLineSpace::appendEscPosMobile(platform::Bytes& commands, int64_t lineSpace) {
    appendEscPos(commands, lineSpace);
}

void SCBLineSpace::appendOnyxDotImpact(platform::Bytes& commands, int64_t lineSpace) {
    SCBEncoding::append(commands,
                        {SCBControlCodeESC, 'y', SCBEncoding::clampToByte(lineSpace, 0, 255)});
}
