/*
 * Selects the page-mode print direction by mapping a rotation to a direction digit and placing it
 * behind the prefix of each language. The raster and dot-impact variants append nothing.
 */
#include "printer-extension/SCBPageModeRotation.h"

#include "printer-extension/SCBControlCode.h"
#include "printer-extension/SCBEncoding.h"

namespace {
// Indexed by rotation, not by direction: a clockwise quarter turn (1) sends '3', and a half turn
// (3) sends '2'.
constexpr std::array<uint8_t, 4> kDirections = {'0', '3', '1', '2'};
}

uint8_t SCBPageModeRotation::directionByte(int64_t rotation) {
    return SCBEncoding::lookUp(kDirections, rotation);
}

void SCBPageModeRotation::appendOnyx(platform::Bytes& commands, int64_t rotation) {
    SCBEncoding::append(commands,
                        {SCBControlCodeESC, SCBControlCodeGS, 'P', '2', directionByte(rotation)});
}

void SCBPageModeRotation::appendOnyxGraphic(platform::Bytes&, int64_t) {}

void SCBPageModeRotation::appendEscPos(platform::Bytes& commands, int64_t rotation) {
    SCBEncoding::append(commands, {SCBControlCodeESC, 'T', directionByte(rotation)});
}

void SCBPageModeRotation::appendOnyxDotImpact(platform::Bytes&, int64_t) {}
