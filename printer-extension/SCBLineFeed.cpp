/*
 * Turns a feed request into printer bytes at the end of the caller's buffer, with one static
 * method per command language. The raster variants append nothing.
 */
#include "printer-extension/SCBLineFeed.h"

#include "printer-extension/SCBControlCode.h"
#include "printer-extension/SCBEncoding.h"

void SCBLineFeed::appendOnyx(platform::Bytes& commands) {
    commands.push_back(SCBControlCodeLF);
}

void SCBLineFeed::appendOnyxGraphic(platform::Bytes&) {}

void SCBLineFeed::appendEscPos(platform::Bytes& commands) {
    commands.push_back(SCBControlCodeLF);
}

void SCBLineFeed::appendOnyx(platform::Bytes& commands, int64_t line) {
    // Out-of-range counts are clamped, so 200 becomes 127 and -3 becomes 0. Zero sends no command
    // here, while ESC/POS still sends its zero count.
    const uint8_t n = SCBEncoding::clampToByte(line, 0, 127);
    if (n == 0) {
        return;
    }
    SCBEncoding::append(commands, {SCBControlCodeESC, 'a', n});
}

void SCBLineFeed::appendOnyxGraphic(platform::Bytes&, int64_t) {}

void SCBLineFeed::appendEscPos(platform::Bytes& commands, int64_t line) {
    SCBEncoding::append(commands, {SCBControlCodeESC, 'd', SCBEncoding::clampToByte(line, 0, 255)});
}
