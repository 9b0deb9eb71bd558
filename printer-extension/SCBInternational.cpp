/*
 * Selects the international character set with ESC 'R' n, where n comes from a table chosen by
 * language. The graphic form appends nothing.
 */
#include "printer-extension/SCBInternational.h"

#include "printer-extension/SCBControlCode.h"
#include "printer-extension/SCBEncoding.h"

namespace {
using Table = std::array<uint8_t, 16>;

// Onyx printers number the last set 0x40.
constexpr Table kOnyx = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0x40};
// Equal to the index throughout, but still needed to turn out-of-range types into 00.
constexpr Table kEscPos = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// Type 15 sends 0x40 with the Onyx table and 0x0F with the ESC/POS one; 16 and up sends 00, the
// same as set 0.
void appendSet(platform::Bytes& commands, const Table& table, uint64_t type) {
    SCBEncoding::append(commands, {SCBControlCodeESC, 'R', SCBEncoding::lookUp(table, type)});
}
} // namespace

void SCBInternational::appendOnyx(platform::Bytes& commands, uint64_t type) {
    appendSet(commands, kOnyx, type);
}

void SCBInternational::appendOnyxGraphic(platform::Bytes&, uint64_t) {}

void SCBInternational::appendEscPos(platform::Bytes& commands, uint64_t type) {
    appendSet(commands, kEscPos, type);
}

void SCBInternational::appendEscPosMobile(platform::Bytes& commands, uint64_t type) {
    appendSet(commands, kEscPos, type);
}
