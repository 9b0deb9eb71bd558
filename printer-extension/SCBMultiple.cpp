/*
 * Encodes character magnification by clamping both factors to the range of the command language
 * and then storing each as factor minus one. The two Onyx variants share one helper, while ESC/POS
 * packs both factors into a single byte.
 */
#include "printer-extension/SCBMultiple.h"

#include "printer-extension/SCBControlCode.h"
#include "printer-extension/SCBEncoding.h"

namespace {
// ESC 'W' (w - 1), ESC 'h' (h - 1): the Onyx expansion pair, with the factors already clamped.
void appendOnyxExpansion(platform::Bytes& commands, uint8_t width, uint8_t height) {
    // The factors must be at least 1, or the subtraction would wrap to 255.
    SCBEncoding::append(commands, {SCBControlCodeESC, 'W', static_cast<uint8_t>(width - 1),
                                   SCBControlCodeESC, 'h', static_cast<uint8_t>(height - 1)});
}
} // namespace

void SCBMultiple::appendOnyx(platform::Bytes& commands, int64_t width, int64_t height) {
    appendOnyxExpansion(commands, SCBEncoding::clampToByte(width, 1, 6),
                        SCBEncoding::clampToByte(height, 1, 6));
}

void SCBMultiple::appendOnyxGraphic(platform::Bytes&, int64_t, int64_t) {}

void SCBMultiple::appendEscPos(platform::Bytes& commands, int64_t width, int64_t height) {
    const uint8_t w = SCBEncoding::clampToByte(width, 1, 8);
    const uint8_t h = SCBEncoding::clampToByte(height, 1, 8);
    // Width fills the high four bits and height the low four: 3 by 2 gives 2 * 16 + 1 = 33, and
    // the largest, 8 by 8, gives 119.
    SCBEncoding::append(commands,
                        {SCBControlCodeGS, '!', static_cast<uint8_t>((w - 1) * 16 + (h - 1))});
}

void SCBMultiple::appendOnyxDotImpact(platform::Bytes& commands, int64_t width, int64_t height) {
    const uint8_t h = SCBEncoding::clampToByte(height, 1, 2);
    appendOnyxExpansion(commands, SCBEncoding::clampToByte(width, 1, 2), h);
    // The closing byte depends on the clamped height: 1 for single height, 0 for double.
    SCBEncoding::append(commands, {SCBControlCodeESC, 'x', static_cast<uint8_t>(h == 1 ? 1 : 0)});
}
