/*
 * Encodes a horizontal move for Onyx and ESC/POS, which differ in prefix but share one position
 * limit.
 */
#include "printer-extension/SCBAbsolutePosition.h"

#include "printer-extension/SCBControlCode.h"
#include "printer-extension/SCBEncoding.h"

#include <algorithm>

namespace {
// Out-of-range input is pulled to the nearest end: -5 becomes 0 and 2000 becomes 1024.
int64_t clampedPosition(int64_t position) {
    return std::clamp<int64_t>(position, 0, 1024);
}
} // namespace

void SCBAbsolutePosition::appendOnyx(platform::Bytes& commands, int64_t position) {
    SCBEncoding::append(commands, {SCBControlCodeESC, SCBControlCodeGS, 'A'});
    SCBEncoding::appendLowHigh(commands, clampedPosition(position));
}

// Writes nothing; OnyxGraphic symbols and images carry their position as an argument.
void SCBAbsolutePosition::appendOnyxGraphic(platform::Bytes&, int64_t) {}

void SCBAbsolutePosition::appendEscPos(platform::Bytes& commands, int64_t position) {
    SCBEncoding::append(commands, {SCBControlCodeESC, '$'});
    SCBEncoding::appendLowHigh(commands, clampedPosition(position));
}
