/*
 * Fixes the bytes for control codes, raw data, the start and end of a document, sounds and the
 * peripheral pulse. Apart from the control code test, the cases are rows run by the shared
 * parameterised test, which compares the appended bytes with the expected hex. The rows also show
 * how times and repeat counts are brought into range and which dialects append nothing.
 */
#include "printer-extension/SCBBeginDocument.h"
#include "printer-extension/SCBControlCode.h"
#include "printer-extension/SCBEndDocument.h"
#include "printer-extension/SCBGeneric.h"
#include "printer-extension/SCBPeripheral.h"
#include "printer-extension/SCBSound.h"
#include "printer-extension/tests/EncoderTable.h"

namespace {

using platform::Bytes;

TEST(SCBControlCode, HoldsTheTwelveControlBytes) {
    // Listed in ascending order, so a wrong constant stands out in the single hex string compared
    // below.
    const Bytes all = {SCBControlCodeNUL, SCBControlCodeBEL, SCBControlCodeLF, SCBControlCodeFF,
                       SCBControlCodeDC1, SCBControlCodeDC2, SCBControlCodeEM, SCBControlCodeSUB,
                       SCBControlCodeESC, SCBControlCodeFS,  SCBControlCodeGS, SCBControlCodeRS};
    EXPECT_EQ(platform::hexString(all), "00 07 0A 0C 11 12 19 1A 1B 1C 1D 1E");
}

const EncoderCase kGeneric[] = {
    {"Byte", [](Bytes& c) { SCBGeneric::appendByte(c, 0x41); }, "41"},
    {"Data",
     [](Bytes& c) {
         // Data is passed on without escaping or a stop at zero: 00 and 1B come out as they went
         // in.
         SCBGeneric::appendData(c, {0x00, 0x1B, 0xFF});
     },
     "00 1B FF"},
    {"EmptyData", [](Bytes& c) { SCBGeneric::appendData(c, {}); }, ""},
};
ENCODER_TABLE(SCBGeneric, kGeneric);

// The EscPos dialects reset first and then send their settings, which a later reset would undo.
// The graphic dialect does not send 1B 40; it enters raster mode with 1B 2A 72 41 before the two
// raster settings.
const EncoderCase kBeginDocument[] = {
    {"Onyx", [](Bytes& c) { SCBBeginDocument::appendOnyx(c); }, "1B 40"},
    {"OnyxGraphic", [](Bytes& c) { SCBBeginDocument::appendOnyxGraphic(c); },
     "1B 2A 72 41 1B 2A 72 50 30 00 1B 2A 72 45 31 00"},
    {"EscPos", [](Bytes& c) { SCBBeginDocument::appendEscPos(c); }, "1B 40 1D 50 B4 B4 1C 43 31"},
    {"EscPosMobile", [](Bytes& c) { SCBBeginDocument::appendEscPosMobile(c); }, "1B 40 1C 43 31"},
};
ENCODER_TABLE(SCBBeginDocument, kBeginDocument);

// The graphic dialect alone has something to close: 1B 2A 72 42 leaves the raster mode entered at
// the start of the document.
const EncoderCase kEndDocument[] = {
    {"Onyx", [](Bytes& c) { SCBEndDocument::appendOnyx(c); }, ""},
    {"OnyxGraphic", [](Bytes& c) { SCBEndDocument::appendOnyxGraphic(c); }, "1B 2A 72 42"},
    {"EscPos", [](Bytes& c) { SCBEndDocument::appendEscPos(c); }, ""},
};
ENCODER_TABLE(SCBEndDocument, kEndDocument);

// Two commands are sent, and both carry the channel: 31 for channel 0, 32 for channel 1, 00 for an
// unknown one. The repeat count sits near the end of the second and is held within 1 to 20, so 0
// gives 01 and 50 gives 14.
const EncoderCase kSound[] = {
    {"OnyxChannel0Once", [](Bytes& c) { SCBSound::appendOnyx(c, 0, 1); },
     "1B 1D 19 11 31 0A 0A 1B 1D 19 12 31 01 00"},
    {"OnyxChannel1", [](Bytes& c) { SCBSound::appendOnyx(c, 1, 3); },
     "1B 1D 19 11 32 0A 0A 1B 1D 19 12 32 03 00"},
    {"OnyxRepeat0", [](Bytes& c) { SCBSound::appendOnyx(c, 0, 0); },
     "1B 1D 19 11 31 0A 0A 1B 1D 19 12 31 01 00"},
    {"OnyxRepeat50", [](Bytes& c) { SCBSound::appendOnyx(c, 0, 50); },
     "1B 1D 19 11 31 0A 0A 1B 1D 19 12 31 14 00"},
    {"OnyxUnknownChannel", [](Bytes& c) { SCBSound::appendOnyx(c, 2, 1); },
     "1B 1D 19 11 00 0A 0A 1B 1D 19 12 00 01 00"},
    {"EscPosSameAsOnyx", [](Bytes& c) { SCBSound::appendEscPos(c, 1, 50); },
     "1B 1D 19 11 32 0A 0A 1B 1D 19 12 32 14 00"},
    {"EscPosMobile", [](Bytes& c) { SCBSound::appendEscPosMobile(c, 0, 1); }, ""},
};
ENCODER_TABLE(SCBSound, kSound);

// The time is scaled, clamped and sent twice. Onyx divides by 10 and stays within 1 to 127: 200
// gives 20, or 14 in hex, and 5000 gives 7F. EscPos divides by 2 and stays within 1 to 255: 200
// gives 64 and 1000 gives FF. The lower bound of 1 covers short times that divide to 0 and
// negative ones. Onyx puts the channel byte last, EscPos before the times.
const EncoderCase kPeripheral[] = {
    {"OnyxChannel0", [](Bytes& c) { SCBPeripheral::appendOnyx(c, 0, 200); }, "1B 07 14 14 07"},
    {"OnyxChannel1", [](Bytes& c) { SCBPeripheral::appendOnyx(c, 1, 200); }, "1B 07 14 14 1A"},
    {"OnyxShortTime", [](Bytes& c) { SCBPeripheral::appendOnyx(c, 0, 5); }, "1B 07 01 01 07"},
    {"OnyxNegativeTime", [](Bytes& c) { SCBPeripheral::appendOnyx(c, 0, -40); }, "1B 07 01 01 07"},
    {"OnyxLongTime", [](Bytes& c) { SCBPeripheral::appendOnyx(c, 0, 5000); }, "1B 07 7F 7F 07"},
    {"OnyxUnknownChannel", [](Bytes& c) { SCBPeripheral::appendOnyx(c, 5, 200); },
     "1B 07 14 14 00"},
    {"EscPosChannel0", [](Bytes& c) { SCBPeripheral::appendEscPos(c, 0, 200); }, "1B 70 30 64 64"},
    {"EscPosChannel1", [](Bytes& c) { SCBPeripheral::appendEscPos(c, 1, 200); }, "1B 70 31 64 64"},
    {"EscPosLongTime", [](Bytes& c) { SCBPeripheral::appendEscPos(c, 0, 1000); }, "1B 70 30 FF FF"},
    {"EscPosShortTime", [](Bytes& c) { SCBPeripheral::appendEscPos(c, 0, 1); }, "1B 70 30 01 01"},
    {"EscPosUnknownChannel", [](Bytes& c) { SCBPeripheral::appendEscPos(c, -1, 200); },
     "1B 70 00 64 64"},
    {"EscPosMobile", [](Bytes& c) { SCBPeripheral::appendEscPosMobile(c, 0, 200); }, ""},
};
ENCODER_TABLE(SCBPeripheral, kPeripheral);

} // namespace
