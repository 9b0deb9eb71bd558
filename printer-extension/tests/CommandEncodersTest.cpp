/*
 * Fixes the exact bytes of the positioning, logo, reset, tab, character set, cutting and page mode
 * commands in each printer dialect. Rows call a static append function and give the expected hex,
 * and the shared parameterised test runs them independently, so their order does not matter.
 * Beside ordinary values they pin what happens at the edges: numbers clamped or passed through,
 * unknown choices sent as 00, and dialects for which nothing is appended. Two-byte numbers go out
 * low byte first.
 */
#include "printer-extension/SCBAbsolutePosition.h"
#include "printer-extension/SCBBeginPageMode.h"
#include "printer-extension/SCBCutPaper.h"
#include "printer-extension/SCBEndPageMode.h"
#include "printer-extension/SCBHorizontalTabPosition.h"
#include "printer-extension/SCBInitialization.h"
#include "printer-extension/SCBInternational.h"
#include "printer-extension/SCBLogo.h"
#include "printer-extension/SCBPageModeRotation.h"
#include "printer-extension/SCBPageModeVerticalAbsolutePosition.h"
#include "printer-extension/tests/EncoderTable.h"

#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace {

using platform::Bytes;

// The position is held within 0 to 1024 before it is split. 300 is 0x012C and gives 2C 01, 2000
// drops to 1024 and gives 00 04, and -5 becomes 0.
const EncoderCase kAbsolutePosition[] = {
    {"Onyx300", [](Bytes& c) { SCBAbsolutePosition::appendOnyx(c, 300); }, "1B 1D 41 2C 01"},
    {"OnyxNegative", [](Bytes& c) { SCBAbsolutePosition::appendOnyx(c, -5); }, "1B 1D 41 00 00"},
    {"OnyxClampedTo1024", [](Bytes& c) { SCBAbsolutePosition::appendOnyx(c, 2000); },
     "1B 1D 41 00 04"},
    {"OnyxGraphic", [](Bytes& c) { SCBAbsolutePosition::appendOnyxGraphic(c, 300); }, ""},
    {"EscPos300", [](Bytes& c) { SCBAbsolutePosition::appendEscPos(c, 300); }, "1B 24 2C 01"},
    {"EscPosClamped", [](Bytes& c) { SCBAbsolutePosition::appendEscPos(c, INT64_MAX); },
     "1B 24 00 04"},
};
ENCODER_TABLE(SCBAbsolutePosition, kAbsolutePosition);

// Arguments are size, then number, but the Onyx and EscPos commands send the number first. The
// number is held within 1 to 255. OnyxPRNT turns it into two key bytes: up to 99 they are decimal
// digits, so 42 gives 34 32; from 100 they count in base 95 from 0x20. Thus 195 leaves 95 and
// gives 21 20, while 300 is cut to 255, leaves 155 = 95 + 60 and gives 21 5C. Its last two bytes
// are the width and height factors. EscPosMobile sends the number less one and ignores the size.
const EncoderCase kLogo[] = {
    {"OnyxNormal1", [](Bytes& c) { SCBLogo::appendOnyx(c, 0, 1); }, "1B 1C 70 01 30"},
    {"OnyxDoubleBoth", [](Bytes& c) { SCBLogo::appendOnyx(c, 3, 200); }, "1B 1C 70 C8 33"},
    {"OnyxNumberClamped", [](Bytes& c) { SCBLogo::appendOnyx(c, 1, 999); }, "1B 1C 70 FF 31"},
    {"OnyxUnknownSize", [](Bytes& c) { SCBLogo::appendOnyx(c, 4, 0); }, "1B 1C 70 01 00"},
    {"OnyxPRNT1", [](Bytes& c) { SCBLogo::appendOnyxPRNT(c, 0, 1); },
     "1B 1D 28 4C 06 00 30 45 30 31 01 01"},
    {"OnyxPRNTNumber0Size3", [](Bytes& c) { SCBLogo::appendOnyxPRNT(c, 3, 0); },
     "1B 1D 28 4C 06 00 30 45 30 31 02 02"},
    {"OnyxPRNT99DoubleWidth", [](Bytes& c) { SCBLogo::appendOnyxPRNT(c, 1, 99); },
     "1B 1D 28 4C 06 00 30 45 39 39 02 01"},
    {"OnyxPRNT100DoubleHeight", [](Bytes& c) { SCBLogo::appendOnyxPRNT(c, 2, 100); },
     "1B 1D 28 4C 06 00 30 45 20 20 01 02"},
    {"OnyxPRNT195", [](Bytes& c) { SCBLogo::appendOnyxPRNT(c, 0, 195); },
     "1B 1D 28 4C 06 00 30 45 21 20 01 01"},
    {"OnyxPRNT300", [](Bytes& c) { SCBLogo::appendOnyxPRNT(c, 0, 300); },
     "1B 1D 28 4C 06 00 30 45 21 5C 01 01"},
    {"OnyxPRNTUnknownSize", [](Bytes& c) { SCBLogo::appendOnyxPRNT(c, 9, 42); },
     "1B 1D 28 4C 06 00 30 45 34 32 00 00"},
    {"OnyxGraphic", [](Bytes& c) { SCBLogo::appendOnyxGraphic(c, 0, 1); }, ""},
    {"EscPos", [](Bytes& c) { SCBLogo::appendEscPos(c, 2, 7); }, "1C 70 07 32"},
    {"EscPosNumberClamped", [](Bytes& c) { SCBLogo::appendEscPos(c, 0, -7); }, "1C 70 01 30"},
    {"EscPosMobile1", [](Bytes& c) { SCBLogo::appendEscPosMobile(c, 3, 1); }, "1B 66 00 0A"},
    {"EscPosMobile255", [](Bytes& c) { SCBLogo::appendEscPosMobile(c, 0, 4000); }, "1B 66 FE 0A"},
};
ENCODER_TABLE(SCBLogo, kLogo);

// The second argument has no effect: 77 gives the same bytes as 0. 1B 40 is the printer reset, so
// in the EscPos row 1C 43 31 has to follow it; a setting sent before a reset would be undone.
const EncoderCase kInitialization[] = {
    {"Onyx", [](Bytes& c) { SCBInitialization::appendOnyx(c, 0); }, "1B 40"},
    {"OnyxTypeUnused", [](Bytes& c) { SCBInitialization::appendOnyx(c, 77); }, "1B 40"},
    {"OnyxGraphic", [](Bytes& c) { SCBInitialization::appendOnyxGraphic(c, 0); }, ""},
    {"EscPos", [](Bytes& c) { SCBInitialization::appendEscPos(c, 0); }, "1B 40 1C 43 31"},
    {"EscPosMobile", [](Bytes& c) { SCBInitialization::appendEscPosMobile(c, 0); }, "1B 40"},
};
ENCODER_TABLE(SCBInitialization, kInitialization);

std::vector<int64_t> twentyDistinctPositions() {
    std::vector<int64_t> positions(20);
    // Filling through the reverse iterators puts 10 last and 29 first, so the list is descending.
    // An encoder that cut to 16 before sorting would keep 29 down to 14 and fail the row that
    // expects 10 to 25.
    std::iota(positions.rbegin(), positions.rend(), 10);
    return positions;
}

std::vector<int64_t> fortyDistinctPositions() {
    std::vector<int64_t> positions(40);
    // Gives 1 to 40, more than the limit of 32, so the expected list stops at 0x20.
    std::iota(positions.begin(), positions.end(), 1);
    return positions;
}

// Positions are clamped to 1 to 255, sorted, stripped of duplicates and cut to the smallest 16 for
// Onyx or 32 for EscPos and DotImpact. A final 00 ends the list, which is why a position of 0 must
// become 1: sent as it is, it would end the list early. An empty list still sends the command with
// its terminator.
const EncoderCase kHorizontalTabPosition[] = {
    {"OnyxClampedSortedDistinct",
     [](Bytes& c) {
         // 0 becomes 1, 300 becomes 255 and the second 8 goes, leaving 1, 8, 40 and 255.
         SCBHorizontalTabPosition::appendOnyx(c, {40, 0, 8, 8, 300});
     },
     "1B 44 01 08 28 FF 00"},
    {"OnyxKeeps16Smallest",
     [](Bytes& c) { SCBHorizontalTabPosition::appendOnyx(c, twentyDistinctPositions()); },
     "1B 44 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16 17 18 19 00"},
    {"OnyxEmptyClears", [](Bytes& c) { SCBHorizontalTabPosition::appendOnyx(c, {}); }, "1B 44 00"},
    {"OnyxNegativeAndHuge",
     [](Bytes& c) {
         // Duplicates have to be removed after clamping: -9 meets 1 at the lower bound and 256
         // meets 255 at the upper one, so four different inputs leave two positions.
         SCBHorizontalTabPosition::appendOnyx(c, {-9, 1, 256, 255});
     },
     "1B 44 01 FF 00"},
    {"OnyxGraphic",
     [](Bytes& c) {
         SCBHorizontalTabPosition::appendOnyxGraphic(c, {8, 16});
     },
     ""},
    {"EscPosKeeps32",
     [](Bytes& c) { SCBHorizontalTabPosition::appendEscPos(c, fortyDistinctPositions()); },
     "1B 44 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16 17 18 19 1A 1B 1C "
     "1D 1E 1F 20 00"},
    {"EscPosEmptyClears", [](Bytes& c) { SCBHorizontalTabPosition::appendEscPos(c, {}); },
     "1B 44 00"},
    {"EscPosMobile",
     [](Bytes& c) {
         // Unlike EscPos, the mobile dialect appends nothing even for valid positions.
         SCBHorizontalTabPosition::appendEscPosMobile(c, {8, 16});
     },
     ""},
    {"DotImpactKeeps32",
     [](Bytes& c) { SCBHorizontalTabPosition::appendOnyxDotImpact(c, fortyDistinctPositions()); },
     "1B 44 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16 17 18 19 1A 1B 1C "
     "1D 1E 1F 20 00"},
    {"DotImpactEmptyClears", [](Bytes& c) { SCBHorizontalTabPosition::appendOnyxDotImpact(c, {}); },
     "1B 44 00"},
};
ENCODER_TABLE(SCBHorizontalTabPosition, kHorizontalTabPosition);

TEST(SCBHorizontalTabPosition, ValidPositionsTakeTheNumbersAs32Bits) {
    // The low 32 bits of this number are 5. Clamping it as a 64-bit value would give 255 instead,
    // and the expected text would be "09 FF".
    const int64_t wrapsTo5 = (int64_t{1} << 32) + 5;
    EXPECT_EQ(
        platform::hexString(SCBHorizontalTabPosition::createValidPositions({wrapsTo5, 9}, 16)),
        "05 09");
    EXPECT_TRUE(SCBHorizontalTabPosition::createValidPositions({1, 2}, 0).empty());
    // A negative limit must be caught while still signed; converted to an unsigned size, -3 would
    // become huge and let both positions through.
    EXPECT_TRUE(SCBHorizontalTabPosition::createValidPositions({1, 2}, -3).empty());
}

// The dialects part at 15: Onyx sends 40 for it, EscPos and EscPosMobile send 0F. From 16 up the
// rows expect 00, including the largest unsigned value.
const EncoderCase kInternational[] = {
    {"Onyx0", [](Bytes& c) { SCBInternational::appendOnyx(c, 0); }, "1B 52 00"},
    {"Onyx14", [](Bytes& c) { SCBInternational::appendOnyx(c, 14); }, "1B 52 0E"},
    {"Onyx15", [](Bytes& c) { SCBInternational::appendOnyx(c, 15); }, "1B 52 40"},
    {"Onyx16", [](Bytes& c) { SCBInternational::appendOnyx(c, 16); }, "1B 52 00"},
    {"OnyxGraphic", [](Bytes& c) { SCBInternational::appendOnyxGraphic(c, 3); }, ""},
    {"EscPos3", [](Bytes& c) { SCBInternational::appendEscPos(c, 3); }, "1B 52 03"},
    {"EscPos15", [](Bytes& c) { SCBInternational::appendEscPos(c, 15); }, "1B 52 0F"},
    {"EscPos16", [](Bytes& c) { SCBInternational::appendEscPos(c, 16); }, "1B 52 00"},
    {"EscPosMobile15", [](Bytes& c) { SCBInternational::appendEscPosMobile(c, 15); }, "1B 52 0F"},
    {"EscPosMobileHuge", [](Bytes& c) { SCBInternational::appendEscPosMobile(c, UINT64_MAX); },
     "1B 52 00"},
};
ENCODER_TABLE(SCBInternational, kInternational);

// A line feed comes before the cut in the Onyx and EscPos rows, so text still waiting in the line
// is printed first. Onyx sends the action as an ASCII digit, 30 to 33, while EscPos uses 30 and 31
// for plain cuts and 41 and 42 for cuts with feed. EscPosMobile has one cut sequence for whatever
// action is given; the actions with feed put three more line feeds before it.
const EncoderCase kCutPaper[] = {
    {"OnyxFull", [](Bytes& c) { SCBCutPaper::appendOnyx(c, 0); }, "0A 1B 64 30"},
    {"OnyxPartial", [](Bytes& c) { SCBCutPaper::appendOnyx(c, 1); }, "0A 1B 64 31"},
    {"OnyxFullWithFeed", [](Bytes& c) { SCBCutPaper::appendOnyx(c, 2); }, "0A 1B 64 32"},
    {"OnyxPartialWithFeed", [](Bytes& c) { SCBCutPaper::appendOnyx(c, 3); }, "0A 1B 64 33"},
    {"OnyxUnknown", [](Bytes& c) { SCBCutPaper::appendOnyx(c, 4); }, "0A 1B 64 00"},
    {"EscPosFull", [](Bytes& c) { SCBCutPaper::appendEscPos(c, 0); }, "0A 1D 56 30 00"},
    {"EscPosPartial", [](Bytes& c) { SCBCutPaper::appendEscPos(c, 1); }, "0A 1D 56 31 00"},
    {"EscPosFullWithFeed", [](Bytes& c) { SCBCutPaper::appendEscPos(c, 2); }, "0A 1D 56 41 00"},
    {"EscPosPartialWithFeed", [](Bytes& c) { SCBCutPaper::appendEscPos(c, 3); }, "0A 1D 56 42 00"},
    {"EscPosUnknown", [](Bytes& c) { SCBCutPaper::appendEscPos(c, -1); }, "0A 1D 56 00 00"},
    {"EscPosMobileFull", [](Bytes& c) { SCBCutPaper::appendEscPosMobile(c, 0); }, "0A 1B 7A 1B 79"},
    {"EscPosMobilePartial", [](Bytes& c) { SCBCutPaper::appendEscPosMobile(c, 1); },
     "0A 1B 7A 1B 79"},
    {"EscPosMobileFullWithFeed", [](Bytes& c) { SCBCutPaper::appendEscPosMobile(c, 2); },
     "0A 0A 0A 0A 1B 7A 1B 79"},
    {"EscPosMobilePartialWithFeed", [](Bytes& c) { SCBCutPaper::appendEscPosMobile(c, 3); },
     "0A 0A 0A 0A 1B 7A 1B 79"},
    {"EscPosMobileUnknown", [](Bytes& c) { SCBCutPaper::appendEscPosMobile(c, 9); },
     "0A 1B 7A 1B 79"},
    {"OnyxGraphicFull", [](Bytes& c) { SCBCutPaper::appendOnyxGraphic(c, 0); },
     "1B 2A 72 65 38 00 1B 0C 19 1B 2A 72 46 38 00 1B 0C 00"},
    {"OnyxGraphicPartial", [](Bytes& c) { SCBCutPaper::appendOnyxGraphic(c, 1); },
     "1B 2A 72 65 31 32 00 1B 0C 19 1B 2A 72 46 31 32 00 1B 0C 00"},
    {"OnyxGraphicFullWithFeed", [](Bytes& c) { SCBCutPaper::appendOnyxGraphic(c, 2); },
     "1B 2A 72 65 39 00 1B 0C 19 1B 2A 72 46 39 00 1B 0C 00"},
    {"OnyxGraphicPartialWithFeed", [](Bytes& c) { SCBCutPaper::appendOnyxGraphic(c, 3); },
     "1B 2A 72 65 31 33 00 1B 0C 19 1B 2A 72 46 31 33 00 1B 0C 00"},
    {"OnyxGraphicUnknown", [](Bytes& c) { SCBCutPaper::appendOnyxGraphic(c, 4); },
     "1B 0C 19 1B 0C 00"},
    {"OnyxGraphicNegative", [](Bytes& c) { SCBCutPaper::appendOnyxGraphic(c, -1); },
     "1B 0C 19 1B 0C 00"},
};
// In the graphic rows above, the action becomes a decimal number in ASCII ended by 00: 8, 12, 9
// and 13 for actions 0 to 3. It is sent twice, after 1B 2A 72 65 and after 1B 2A 72 46. An unknown
// action drops both of those commands but keeps 1B 0C 19 and 1B 0C 00.
ENCODER_TABLE(SCBCutPaper, kCutPaper);

// The four numbers go out in this order, two bytes each: 576 is 0x0240 and gives 40 02, 400 is
// 0x0190 and gives 90 01.
const SCBRect kReceiptArea = {0, 0, 576, 400};

// Three commands go out in a fixed order: enter page mode, set the rotation, set the area. The
// rotation uses the same codes as kPageModeRotation, and an unknown one sends 00 without dropping
// the commands around it.
const EncoderCase kBeginPageMode[] = {
    {"OnyxQuarterTurn", [](Bytes& c) { SCBBeginPageMode::appendOnyx(c, kReceiptArea, 1); },
     "1B 1D 50 30 1B 1D 50 32 33 1B 1D 50 33 00 00 00 00 40 02 90 01"},
    {"OnyxOffsetNoTurn",
     [](Bytes& c) {
         // Fractions are cut off, not rounded: 10.9 gives 0A 00 and 300.2 gives 2C 01.
         SCBBeginPageMode::appendOnyx(c, {10.9, 300.2, 256, 1}, 0);
     },
     "1B 1D 50 30 1B 1D 50 32 30 1B 1D 50 33 0A 00 2C 01 00 01 01 00"},
    {"OnyxUnknownRotation", [](Bytes& c) { SCBBeginPageMode::appendOnyx(c, {}, 4); },
     "1B 1D 50 30 1B 1D 50 32 00 1B 1D 50 33 00 00 00 00 00 00 00 00"},
    {"OnyxNegativeArea",
     [](Bytes& c) {
         // The bytes are the signed remainder and quotient by 256, not the two halves of a 16-bit
         // number. -1 leaves remainder -1 and quotient 0, so FF 00 rather than FF FF; -256.7 is
         // cut to -256 and gives 00 FF.
         SCBBeginPageMode::appendOnyx(c, {-1, -256.7, 0, 0}, 3);
     },
     "1B 1D 50 30 1B 1D 50 32 32 1B 1D 50 33 FF 00 00 FF 00 00 00 00"},
    {"OnyxAreaBeyond32Bits",
     [](Bytes& c) {
         // Casting such doubles straight to an integer is undefined in C++, so they need handling
         // first. The expected bytes match NaN taken as 0 and the others held at the 32-bit
         // limits: the largest value splits into FF FF and the smallest into 00 00.
         SCBBeginPageMode::appendOnyx(c,
                                      {std::numeric_limits<double>::quiet_NaN(), 1e300, -1e300,
                                       std::numeric_limits<double>::infinity()},
                                      0);
     },
     "1B 1D 50 30 1B 1D 50 32 30 1B 1D 50 33 00 00 FF FF 00 00 FF FF"},
    {"EscPosHalfTurn", [](Bytes& c) { SCBBeginPageMode::appendEscPos(c, kReceiptArea, 3); },
     "1B 4C 1B 54 32 1B 57 00 00 00 00 40 02 90 01"},
    {"EscPosAnticlockwise", [](Bytes& c) { SCBBeginPageMode::appendEscPos(c, kReceiptArea, 2); },
     "1B 4C 1B 54 31 1B 57 00 00 00 00 40 02 90 01"},
    {"OnyxGraphic", [](Bytes& c) { SCBBeginPageMode::appendOnyxGraphic(c, kReceiptArea, 1); }, ""},
    {"DotImpact", [](Bytes& c) { SCBBeginPageMode::appendOnyxDotImpact(c, kReceiptArea, 1); }, ""},
};
ENCODER_TABLE(SCBBeginPageMode, kBeginPageMode);

// EscPos leaves page mode with a single form feed, 0C, where Onyx has a command of its own.
const EncoderCase kEndPageMode[] = {
    {"Onyx", [](Bytes& c) { SCBEndPageMode::appendOnyx(c); }, "1B 1D 50 37"},
    {"EscPos", [](Bytes& c) { SCBEndPageMode::appendEscPos(c); }, "0C"},
    {"OnyxGraphic", [](Bytes& c) { SCBEndPageMode::appendOnyxGraphic(c); }, ""},
    {"DotImpact", [](Bytes& c) { SCBEndPageMode::appendOnyxDotImpact(c); }, ""},
};
ENCODER_TABLE(SCBEndPageMode, kEndPageMode);

// No clamp applies here, unlike the horizontal position: 5000 is 0x1388 and goes out whole as 88
// 13. -1 gives FF 00 through the same signed split by 256 as the page area.
const EncoderCase kPageModeVerticalAbsolutePosition[] = {
    {"Onyx300", [](Bytes& c) { SCBPageModeVerticalAbsolutePosition::appendOnyx(c, 300); },
     "1B 1D 50 34 2C 01"},
    {"OnyxNotClamped", [](Bytes& c) { SCBPageModeVerticalAbsolutePosition::appendOnyx(c, 5000); },
     "1B 1D 50 34 88 13"},
    {"EscPos300", [](Bytes& c) { SCBPageModeVerticalAbsolutePosition::appendEscPos(c, 300); },
     "1D 24 2C 01"},
    {"EscPosNegative", [](Bytes& c) { SCBPageModeVerticalAbsolutePosition::appendEscPos(c, -1); },
     "1D 24 FF 00"},
    {"OnyxGraphic",
     [](Bytes& c) { SCBPageModeVerticalAbsolutePosition::appendOnyxGraphic(c, 300); }, ""},
    {"DotImpact",
     [](Bytes& c) { SCBPageModeVerticalAbsolutePosition::appendOnyxDotImpact(c, 300); }, ""},
};
ENCODER_TABLE(SCBPageModeVerticalAbsolutePosition, kPageModeVerticalAbsolutePosition);

// Rotation numbers do not map to the codes in order: 0, 1, 2 and 3 give 30, 33, 31 and 32. Both
// dialects use the same codes, and a number outside that range sends 00.
const EncoderCase kPageModeRotation[] = {
    {"OnyxNone", [](Bytes& c) { SCBPageModeRotation::appendOnyx(c, 0); }, "1B 1D 50 32 30"},
    {"OnyxClockwise", [](Bytes& c) { SCBPageModeRotation::appendOnyx(c, 1); }, "1B 1D 50 32 33"},
    {"OnyxAnticlockwise", [](Bytes& c) { SCBPageModeRotation::appendOnyx(c, 2); },
     "1B 1D 50 32 31"},
    {"OnyxHalfTurn", [](Bytes& c) { SCBPageModeRotation::appendOnyx(c, 3); }, "1B 1D 50 32 32"},
    {"OnyxUnknown", [](Bytes& c) { SCBPageModeRotation::appendOnyx(c, -1); }, "1B 1D 50 32 00"},
    {"EscPosClockwise", [](Bytes& c) { SCBPageModeRotation::appendEscPos(c, 1); }, "1B 54 33"},
    {"EscPosUnknown", [](Bytes& c) { SCBPageModeRotation::appendEscPos(c, 4); }, "1B 54 00"},
    {"OnyxGraphic", [](Bytes& c) { SCBPageModeRotation::appendOnyxGraphic(c, 1); }, ""},
    {"DotImpact", [](Bytes& c) { SCBPageModeRotation::appendOnyxDotImpact(c, 1); }, ""},
};
ENCODER_TABLE(SCBPageModeRotation, kPageModeRotation);

} // namespace
