/*
 * Appends the command that aligns lines, one encoder per command language; the graphic form leaves
 * the caller's buffer as it was.
 */
#include "printer-extension/SCBAlignment.h"

#include "printer-extension/SCBControlCode.h"
#include "printer-extension/SCBEncoding.h"

namespace {
// ASCII digits indexed by position: 2 sends '2', while 3 or -1 is not in the table and sends 0x00.
constexpr std::array<uint8_t, 3> kAlignments = {'0', '1', '2'};
}

void SCBAlignment::appendOnyx(platform::Bytes& commands, int64_t position) {
    SCBEncoding::append(commands, {SCBControlCodeESC, SCBControlCodeGS, 'a',
                                   SCBEncoding::lookUp(kAlignments, position)});
}

void SCBAlignment::appendOnyxGraphic(platform::Bytes&, int64_t) {}

void SCBAlignment::appendEscPos(platform::Bytes& commands, int64_t position) {
    SCBEncoding::append(commands,
                        {SCBControlCodeESC, 'a', SCBEncoding::lookUp(kAlignments, position)});
}
