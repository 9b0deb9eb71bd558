/*
 * Selects a character table by translating the caller's type into the number the target printer
 * uses for it. Each language has its own 43-entry table, and two helpers write the two command
 * shapes, ESC GS 't' n and ESC 't' n. The tables run in parallel, so a new type needs an entry at
 * the same index in each. The graphic form appends nothing.
 */
#include "printer-extension/SCBCodePage.h"

#include "printer-extension/SCBControlCode.h"
#include "printer-extension/SCBEncoding.h"

namespace {
using Table = std::array<uint8_t, 43>;

// Printer table numbers, indexed by SCBCodePageType.
constexpr Table kOnyx = {1,  15, 19, 20, 16, 5,  11, 12, 4,  6,  7,  13,  8,  14, 9,
                         10, 17, 21, 18, 2,  0,  32, 72, 33, 34, 32, 73,  74, 75, 76,
                         77, 78, 79, 64, 65, 66, 67, 68, 69, 70, 71, 128, 255};
// Matches kOnyx except for the last entry, where type 42 gives 0 instead of 255.
constexpr Table kOnyxDotImpact = {1,  15, 19, 20, 16, 5,  11, 12, 4,  6,  7,  13,  8,  14, 9,
                                  10, 17, 21, 18, 2,  0,  32, 72, 33, 34, 32, 73,  74, 75, 76,
                                  77, 78, 79, 64, 65, 66, 67, 68, 69, 70, 71, 128, 0};
// Types without a number of their own hold 0, the number of CP437, so CP737 sends the same bytes
// as CP437 here.
constexpr Table kEscPos = {0, 0, 0, 0,  0, 18, 0, 0, 19, 3, 0, 0, 4, 0, 5, 17, 0, 0, 0, 1, 0,  16,
                           0, 0, 0, 16, 0, 0,  0, 0, 0,  0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 255};
// The numbering differs from kEscPos even for shared types: CP852 is 6 here and 18 there.
constexpr Table kEscPosMobile = {0, 13, 14, 15, 0, 6, 9,  10, 2, 3, 7,  11, 4, 12, 5,
                                 8, 0,  16, 0,  1, 0, 17, 0,  0, 0, 17, 0,  0, 0,  0,
                                 0, 0,  0,  0,  0, 0, 0,  0,  0, 0, 0,  0,  0};

// Types from 43 up are past the end of the table and send 00.
void appendOnyxForm(platform::Bytes& commands, const Table& table, uint64_t type) {
    SCBEncoding::append(
        commands, {SCBControlCodeESC, SCBControlCodeGS, 't', SCBEncoding::lookUp(table, type)});
}

void appendEscPosForm(platform::Bytes& commands, const Table& table, uint64_t type) {
    SCBEncoding::append(commands, {SCBControlCodeESC, 't', SCBEncoding::lookUp(table, type)});
}
} // namespace

void SCBCodePage::appendOnyx(platform::Bytes& commands, uint64_t type) {
    appendOnyxForm(commands, kOnyx, type);
}

void SCBCodePage::appendOnyxGraphic(platform::Bytes&, uint64_t) {}

void SCBCodePage::appendEscPos(platform::Bytes& commands, uint64_t type) {
    appendEscPosForm(commands, kEscPos, type);
}

void SCBCodePage::appendEscPosMobile(platform::Bytes& commands, uint64_t type) {
    appendEscPosForm(commands, kEscPosMobile, type);
}

void SCBCodePage::appendOnyxDotImpact(platform::Bytes& commands, uint64_t type) {
    appendOnyxForm(commands, kOnyxDotImpact, type);
}
