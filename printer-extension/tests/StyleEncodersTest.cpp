/*
 * Pins the exact bytes that six style encoders append for several printer command families. A row
 * holds a case name, a lambda that appends one setting to the buffer it is given, and the expected
 * bytes in hex; ENCODER_TABLE then takes the table together with the name of the encoder class.
 * The rows share no state, so their order carries no meaning. Out-of-range arguments belong to the
 * contract too, and several rows fix what they turn into.
 */
#include "printer-extension/SCBCharacterSpace.h"
#include "printer-extension/SCBEmphasis.h"
#include "printer-extension/SCBFontStyle.h"
#include "printer-extension/SCBInvert.h"
#include "printer-extension/SCBMultiple.h"
#include "printer-extension/SCBUnderLine.h"
#include "printer-extension/tests/EncoderTable.h"

namespace {

using platform::Bytes;

// Onyx and ESC/POS fall back to font 0 for an unknown number, so 7 must give the same bytes as 0.
// Dot impact has no parameter byte: the command byte itself picks the font, 4D for 0 and 50 for 1.
const EncoderCase kFontStyle[] = {
    {"OnyxFontA", [](Bytes& c) { SCBFontStyle::appendOnyx(c, 0); }, "1B 1E 46 00"},
    {"OnyxFontB", [](Bytes& c) { SCBFontStyle::appendOnyx(c, 1); }, "1B 1E 46 01"},
    {"OnyxUnknownFont", [](Bytes& c) { SCBFontStyle::appendOnyx(c, 7); }, "1B 1E 46 00"},
    {"OnyxGraphic", [](Bytes& c) { SCBFontStyle::appendOnyxGraphic(c, 1); }, ""},
    {"EscPosFontA", [](Bytes& c) { SCBFontStyle::appendEscPos(c, 0); }, "1B 4D 00"},
    {"EscPosFontB", [](Bytes& c) { SCBFontStyle::appendEscPos(c, 1); }, "1B 4D 01"},
    {"EscPosUnknownFont", [](Bytes& c) { SCBFontStyle::appendEscPos(c, 2); }, "1B 4D 00"},
    {"EscPosMobile", [](Bytes& c) { SCBFontStyle::appendEscPosMobile(c, 1); }, ""},
    {"DotImpactFontA", [](Bytes& c) { SCBFontStyle::appendOnyxDotImpact(c, 0); }, "1B 4D"},
    {"DotImpactFontB", [](Bytes& c) { SCBFontStyle::appendOnyxDotImpact(c, 1); }, "1B 50"},
    {"DotImpactUnknownFont", [](Bytes& c) { SCBFontStyle::appendOnyxDotImpact(c, 5); }, "1B 00"},
};
ENCODER_TABLE(SCBFontStyle, kFontStyle);

// Sizes count from 1 and are sent minus one. Onyx clamps to 1..6 and sends two commands, so 0 and
// 9 become 00 and 05. ESC/POS clamps to 1..8 and packs both into one byte, so 2 and 3 give
// (2-1)*16 + (3-1) = 0x12. Dot impact clamps to 1..2 and adds 1B 78, with 01 in the 1x1 row and 00
// where a size reaches 2. The INT64_MIN row needs the clamp to come before the subtraction, which
// would overflow.
const EncoderCase kMultiple[] = {
    {"Onyx2x3", [](Bytes& c) { SCBMultiple::appendOnyx(c, 2, 3); }, "1B 57 01 1B 68 02"},
    {"OnyxClampedTo1And6", [](Bytes& c) { SCBMultiple::appendOnyx(c, 0, 9); }, "1B 57 00 1B 68 05"},
    {"OnyxNegative", [](Bytes& c) { SCBMultiple::appendOnyx(c, -3, INT64_MIN); },
     "1B 57 00 1B 68 00"},
    {"OnyxGraphic", [](Bytes& c) { SCBMultiple::appendOnyxGraphic(c, 2, 2); }, ""},
    {"EscPos2x3", [](Bytes& c) { SCBMultiple::appendEscPos(c, 2, 3); }, "1D 21 12"},
    {"EscPos8x8", [](Bytes& c) { SCBMultiple::appendEscPos(c, 8, 8); }, "1D 21 77"},
    {"EscPosClamped", [](Bytes& c) { SCBMultiple::appendEscPos(c, -5, 20); }, "1D 21 07"},
    {"DotImpact1x1", [](Bytes& c) { SCBMultiple::appendOnyxDotImpact(c, 1, 1); },
     "1B 57 00 1B 68 00 1B 78 01"},
    {"DotImpactClampedTo2", [](Bytes& c) { SCBMultiple::appendOnyxDotImpact(c, 3, 2); },
     "1B 57 01 1B 68 01 1B 78 00"},
    {"DotImpactHeightAbove2", [](Bytes& c) { SCBMultiple::appendOnyxDotImpact(c, 0, 9); },
     "1B 57 00 1B 68 01 1B 78 00"},
};
ENCODER_TABLE(SCBMultiple, kMultiple);

// Onyx switches with the ASCII digits 1 and 0 (31, 30), ESC/POS with 2 and 0 (32, 30). ESC/POS
// repeats the parameter in a second command, 1C 2D, which the mobile form must leave out.
const EncoderCase kUnderLine[] = {
    {"OnyxOn", [](Bytes& c) { SCBUnderLine::appendOnyx(c, true); }, "1B 2D 31"},
    {"OnyxOff", [](Bytes& c) { SCBUnderLine::appendOnyx(c, false); }, "1B 2D 30"},
    {"OnyxGraphic", [](Bytes& c) { SCBUnderLine::appendOnyxGraphic(c, true); }, ""},
    {"EscPosOn", [](Bytes& c) { SCBUnderLine::appendEscPos(c, true); }, "1B 2D 32 1C 2D 32"},
    {"EscPosOff", [](Bytes& c) { SCBUnderLine::appendEscPos(c, false); }, "1B 2D 30 1C 2D 30"},
    {"EscPosMobileOn", [](Bytes& c) { SCBUnderLine::appendEscPosMobile(c, true); }, "1B 2D 32"},
    {"EscPosMobileOff", [](Bytes& c) { SCBUnderLine::appendEscPosMobile(c, false); }, "1B 2D 30"},
};
ENCODER_TABLE(SCBUnderLine, kUnderLine);

// Onyx has separate commands for on and off and no parameter; ESC/POS has one command with 01 or
// 00 behind it.
const EncoderCase kEmphasis[] = {
    {"OnyxOn", [](Bytes& c) { SCBEmphasis::appendOnyx(c, true); }, "1B 45"},
    {"OnyxOff", [](Bytes& c) { SCBEmphasis::appendOnyx(c, false); }, "1B 46"},
    {"OnyxGraphic", [](Bytes& c) { SCBEmphasis::appendOnyxGraphic(c, true); }, ""},
    {"EscPosOn", [](Bytes& c) { SCBEmphasis::appendEscPos(c, true); }, "1B 45 01"},
    {"EscPosOff", [](Bytes& c) { SCBEmphasis::appendEscPos(c, false); }, "1B 45 00"},
};
ENCODER_TABLE(SCBEmphasis, kEmphasis);

const EncoderCase kInvert[] = {
    {"OnyxOn", [](Bytes& c) { SCBInvert::appendOnyx(c, true); }, "1B 34"},
    {"OnyxOff", [](Bytes& c) { SCBInvert::appendOnyx(c, false); }, "1B 35"},
    {"OnyxGraphic", [](Bytes& c) { SCBInvert::appendOnyxGraphic(c, true); }, ""},
    {"EscPosOn", [](Bytes& c) { SCBInvert::appendEscPos(c, true); }, "1D 42 01"},
    {"EscPosOff", [](Bytes& c) { SCBInvert::appendEscPos(c, false); }, "1D 42 00"},
};
ENCODER_TABLE(SCBInvert, kInvert);

// Spacing is clamped to 0..7. Onyx sends n, 2n and n, so 3 gives 03, 06, 03; ESC/POS sends n and
// 2n. Dot impact adds 2 to the later values: n, 2(n+2), n+2, so 9 is clamped to 7 and gives 07,
// 0x12 (18) and 09.
const EncoderCase kCharacterSpace[] = {
    {"Onyx3", [](Bytes& c) { SCBCharacterSpace::appendOnyx(c, 3); },
     "1B 20 03 1B 73 00 06 1B 74 00 03"},
    {"OnyxClampedTo7", [](Bytes& c) { SCBCharacterSpace::appendOnyx(c, 12); },
     "1B 20 07 1B 73 00 0E 1B 74 00 07"},
    {"OnyxNegative", [](Bytes& c) { SCBCharacterSpace::appendOnyx(c, -4); },
     "1B 20 00 1B 73 00 00 1B 74 00 00"},
    {"OnyxGraphic", [](Bytes& c) { SCBCharacterSpace::appendOnyxGraphic(c, 3); }, ""},
    {"EscPos3", [](Bytes& c) { SCBCharacterSpace::appendEscPos(c, 3); }, "1B 20 03 1C 53 00 06"},
    {"EscPosClamped", [](Bytes& c) { SCBCharacterSpace::appendEscPos(c, 100); },
     "1B 20 07 1C 53 00 0E"},
    {"DotImpact0", [](Bytes& c) { SCBCharacterSpace::appendOnyxDotImpact(c, 0); },
     "1B 20 00 1B 73 00 04 1B 74 00 02"},
    {"DotImpact7", [](Bytes& c) { SCBCharacterSpace::appendOnyxDotImpact(c, 9); },
     "1B 20 07 1B 73 00 12 1B 74 00 09"},
};
ENCODER_TABLE(SCBCharacterSpace, kCharacterSpace);

} // namespace
