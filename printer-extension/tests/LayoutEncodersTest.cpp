/*
 * Pins down the exact bytes of the small layout encoders: alignment, line spacing, line feed, unit
 * feed and black mark. Each table row holds a name, a captureless lambda that makes one encoder
 * call on a byte buffer, and the expected bytes as hex text. ENCODER_TABLE then ties a table to
 * the encoder class it covers. The rows concentrate on limits, since the languages differ in how
 * they treat zero, negative and oversized arguments.
 */
#include "printer-extension/SCBAlignment.h"
#include "printer-extension/SCBBlackMark.h"
#include "printer-extension/SCBLineFeed.h"
#include "printer-extension/SCBLineSpace.h"
#include "printer-extension/SCBUnitFeed.h"
#include "printer-extension/tests/EncoderTable.h"

namespace {

using platform::Bytes;

// Alignments 0 to 2 are sent as the characters '0' to '2', so 2 becomes 32. Other values are
// neither clamped nor turned into left alignment: 3, 9 and -1 give a raw 00.
const EncoderCase kAlignment[] = {
    {"OnyxLeft", [](Bytes& c) { SCBAlignment::appendOnyx(c, 0); }, "1B 1D 61 30"},
    {"OnyxCentre", [](Bytes& c) { SCBAlignment::appendOnyx(c, 1); }, "1B 1D 61 31"},
    {"OnyxRight", [](Bytes& c) { SCBAlignment::appendOnyx(c, 2); }, "1B 1D 61 32"},
    {"OnyxUnknown", [](Bytes& c) { SCBAlignment::appendOnyx(c, 3); }, "1B 1D 61 00"},
    {"OnyxNegative", [](Bytes& c) { SCBAlignment::appendOnyx(c, -1); }, "1B 1D 61 00"},
    {"OnyxGraphic", [](Bytes& c) { SCBAlignment::appendOnyxGraphic(c, 1); }, ""},
    {"EscPosLeft", [](Bytes& c) { SCBAlignment::appendEscPos(c, 0); }, "1B 61 30"},
    {"EscPosRight", [](Bytes& c) { SCBAlignment::appendEscPos(c, 2); }, "1B 61 32"},
    {"EscPosUnknown", [](Bytes& c) { SCBAlignment::appendEscPos(c, 9); }, "1B 61 00"},
};
ENCODER_TABLE(SCBAlignment, kAlignment);

// Onyx has no free spacing here, just a choice between two codes: 24 and -8 give 30, 25 gives 31.
// The other languages send the number as one byte, with different ceilings: 200 becomes 7F (127)
// in EscPos but stays C8 in OnyxDotImpact, which stops at FF. Negative EscPos values become 00.
const EncoderCase kLineSpace[] = {
    {"Onyx24", [](Bytes& c) { SCBLineSpace::appendOnyx(c, 24); }, "1B 7A 30"},
    {"Onyx25", [](Bytes& c) { SCBLineSpace::appendOnyx(c, 25); }, "1B 7A 31"},
    {"OnyxNegative", [](Bytes& c) { SCBLineSpace::appendOnyx(c, -8); }, "1B 7A 30"},
    {"OnyxGraphic", [](Bytes& c) { SCBLineSpace::appendOnyxGraphic(c, 30); }, ""},
    {"EscPos30", [](Bytes& c) { SCBLineSpace::appendEscPos(c, 30); }, "1B 33 1E"},
    {"EscPosClampedTo127", [](Bytes& c) { SCBLineSpace::appendEscPos(c, 200); }, "1B 33 7F"},
    {"EscPosNegative", [](Bytes& c) { SCBLineSpace::appendEscPos(c, -1); }, "1B 33 00"},
    {"EscPosMobileClamped", [](Bytes& c) { SCBLineSpace::appendEscPosMobile(c, 200); }, "1B 33 7F"},
    {"DotImpact200", [](Bytes& c) { SCBLineSpace::appendOnyxDotImpact(c, 200); }, "1B 79 C8"},
    {"DotImpactClampedTo255", [](Bytes& c) { SCBLineSpace::appendOnyxDotImpact(c, 999); },
     "1B 79 FF"},
};
ENCODER_TABLE(SCBLineSpace, kLineSpace);

// The overload without a count sends a plain 0A; the one with a count sends a command and a count
// byte. Onyx limits the count to 127 and EscPos to 255, so 300 gives 7F and FF. EscPos still sends
// its command for zero or negative counts, with 00. The prefix 1B 61 feeds lines in Onyx but sets
// the alignment in EscPos, so the encoders are not interchangeable.
const EncoderCase kLineFeed[] = {
    {"Onyx", [](Bytes& c) { SCBLineFeed::appendOnyx(c); }, "0A"},
    {"OnyxGraphic", [](Bytes& c) { SCBLineFeed::appendOnyxGraphic(c); }, ""},
    {"EscPos", [](Bytes& c) { SCBLineFeed::appendEscPos(c); }, "0A"},
    {"OnyxLines3", [](Bytes& c) { SCBLineFeed::appendOnyx(c, 3); }, "1B 61 03"},
    {"OnyxLinesClampedTo127", [](Bytes& c) { SCBLineFeed::appendOnyx(c, 300); }, "1B 61 7F"},
    {"OnyxZeroLines", [](Bytes& c) { SCBLineFeed::appendOnyx(c, 0); }, ""},
    {"OnyxNegativeLines", [](Bytes& c) { SCBLineFeed::appendOnyx(c, -2); }, ""},
    {"OnyxGraphicLines", [](Bytes& c) { SCBLineFeed::appendOnyxGraphic(c, 3); }, ""},
    {"EscPosLines3", [](Bytes& c) { SCBLineFeed::appendEscPos(c, 3); }, "1B 64 03"},
    {"EscPosLinesClampedTo255", [](Bytes& c) { SCBLineFeed::appendEscPos(c, 300); }, "1B 64 FF"},
    {"EscPosZeroLines", [](Bytes& c) { SCBLineFeed::appendEscPos(c, 0); }, "1B 64 00"},
    {"EscPosNegativeLines", [](Bytes& c) { SCBLineFeed::appendEscPos(c, -9); }, "1B 64 00"},
};
ENCODER_TABLE(SCBLineFeed, kLineFeed);

// Onyx and EscPos put the distance into one byte, and values above 255 are clamped rather than
// wrapped: 256 gives FF, not 00. OnyxGraphic writes decimal characters closed by a 00 byte, so 42
// becomes 34 32 00. The rows for 5, 10, 42 and 255 cover each digit count and a zero that must not
// be dropped.
const EncoderCase kUnitFeed[] = {
    {"Onyx24", [](Bytes& c) { SCBUnitFeed::appendOnyx(c, 24); }, "1B 49 18"},
    {"OnyxClampedTo255", [](Bytes& c) { SCBUnitFeed::appendOnyx(c, 1000); }, "1B 49 FF"},
    {"OnyxZero", [](Bytes& c) { SCBUnitFeed::appendOnyx(c, 0); }, ""},
    {"OnyxNegative", [](Bytes& c) { SCBUnitFeed::appendOnyx(c, -3); }, ""},
    {"OnyxGraphicOneDigit", [](Bytes& c) { SCBUnitFeed::appendOnyxGraphic(c, 5); },
     "1B 2A 72 59 35 00"},
    {"OnyxGraphicTwoDigits", [](Bytes& c) { SCBUnitFeed::appendOnyxGraphic(c, 42); },
     "1B 2A 72 59 34 32 00"},
    {"OnyxGraphicThreeDigits", [](Bytes& c) { SCBUnitFeed::appendOnyxGraphic(c, 255); },
     "1B 2A 72 59 32 35 35 00"},
    {"OnyxGraphicClampedTo255", [](Bytes& c) { SCBUnitFeed::appendOnyxGraphic(c, 1000); },
     "1B 2A 72 59 32 35 35 00"},
    {"OnyxGraphicTen", [](Bytes& c) { SCBUnitFeed::appendOnyxGraphic(c, 10); },
     "1B 2A 72 59 31 30 00"},
    {"OnyxGraphicZero", [](Bytes& c) { SCBUnitFeed::appendOnyxGraphic(c, 0); }, ""},
    {"OnyxGraphicNegative", [](Bytes& c) { SCBUnitFeed::appendOnyxGraphic(c, -3); }, ""},
    {"EscPos24", [](Bytes& c) { SCBUnitFeed::appendEscPos(c, 24); }, "1B 4A 18"},
    {"EscPosZero", [](Bytes& c) { SCBUnitFeed::appendEscPos(c, 0); }, "1B 4A 00"},
    {"EscPosClamped", [](Bytes& c) { SCBUnitFeed::appendEscPos(c, 256); }, "1B 4A FF"},
    {"EscPosMobileZero", [](Bytes& c) { SCBUnitFeed::appendEscPosMobile(c, 0); }, "1B 4A 00"},
    {"EscPosMobile24", [](Bytes& c) { SCBUnitFeed::appendEscPosMobile(c, 24); }, "1B 4A 18"},
};
ENCODER_TABLE(SCBUnitFeed, kUnitFeed);

// Only 1 and 2 have codes of their own in Onyx; 3 and -1 fall back to 30, the same as 0. This
// differs from the alignment table, where unknown values become 00.
const EncoderCase kBlackMark[] = {
    {"OnyxOff", [](Bytes& c) { SCBBlackMark::appendOnyx(c, 0); }, "1B 1E 6D 30"},
    {"Onyx1", [](Bytes& c) { SCBBlackMark::appendOnyx(c, 1); }, "1B 1E 6D 31"},
    {"Onyx2", [](Bytes& c) { SCBBlackMark::appendOnyx(c, 2); }, "1B 1E 6D 32"},
    {"OnyxOther", [](Bytes& c) { SCBBlackMark::appendOnyx(c, 3); }, "1B 1E 6D 30"},
    {"OnyxNegative", [](Bytes& c) { SCBBlackMark::appendOnyx(c, -1); }, "1B 1E 6D 30"},
    {"OnyxPRNT", [](Bytes& c) { SCBBlackMark::appendOnyxPRNT(c, 1); }, ""},
    {"OnyxGraphic", [](Bytes& c) { SCBBlackMark::appendOnyxGraphic(c, 1); }, ""},
    {"EscPos1", [](Bytes& c) { SCBBlackMark::appendEscPos(c, 1); }, "1B 1E 6D 31"},
    {"EscPos2", [](Bytes& c) { SCBBlackMark::appendEscPos(c, 2); }, "1B 1E 6D 32"},
    {"EscPosMobile", [](Bytes& c) { SCBBlackMark::appendEscPosMobile(c, 1); }, ""},
};
ENCODER_TABLE(SCBBlackMark, kBlackMark);

} // namespace
