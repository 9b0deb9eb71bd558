/*
 * Checks how raw status bytes become status records, without any connection. One group covers the
 * length byte and the longer Onyx records, a second the ESC/POS replies, whose meaning depends on
 * a kind number, and a third the copying into the smaller record types. Raw bytes and their
 * received length are stored in the record first and parsed in place, so the received length
 * limits what a parser may read.
 */
#include "printer-port/StatusDecoding.h"
#include "platform/foundation/Bytes.h"

#include <gtest/gtest.h>

using namespace printerport;

namespace {

OnyxPrinterStatus_2 decoded(const std::string& hex) {
    OnyxPrinterStatus_2 s;
    platform::Bytes raw = platform::bytesFromHex(hex);
    setRawStatus(s, raw.data(), raw.size());
    // A failed parse is recorded but does not end the test; the caller still gets the record.
    EXPECT_TRUE(BuildParsedStatus(s)) << hex;
    return s;
}

} // namespace

TEST(StatusLength, FollowsTheFirstByte) {
    // The lengths follow from single bits: bits 1 to 3 give a number and bit 5 adds 8. So 0x0F
    // gives 7 and 0x23 gives 1 + 8 = 9. 0x0D would give 6, below the shortest status, and 0x1F has
    // bit 4 set; both yield 0.
    const std::pair<uint8_t, uint32_t> cases[] = {
        {0x0F, 7}, {0x11, 0}, {0x1F, 0}, {0x21, 8}, {0x23, 9}, {0x2F, 15},
        {0x31, 0}, {0x10, 0}, {0x0D, 0}, {0x00, 0}, {0xFF, 0},
    };
    for (auto [first, length] : cases) {
        EXPECT_EQ(CalculateStatusLength(first), length) << int(first);
    }
}

TEST(OnyxStatus, DecodesTheConditionBits) {
    // Byte 2 is 0x28: 0x08 means offline and 0x20 means cover open. Seven bytes carry no counter,
    // hence etbAvailable stays 0.
    OnyxPrinterStatus_2 s = decoded("0F 86 28 00 00 00 02");
    EXPECT_EQ(s.coverOpen, 1u);
    EXPECT_EQ(s.offline, 1u);
    EXPECT_EQ(s.compulsionSwitch, 0u);
    EXPECT_EQ(s.slipTOF, 0u);
    EXPECT_EQ(s.slipCOF, 1u);
    EXPECT_EQ(s.slipBOF, 1u);
    EXPECT_EQ(s.slipPaperPresent, 1u);
    EXPECT_EQ(s.presenterPaperPresent, 1u);
    EXPECT_EQ(s.etbAvailable, 0u);

    OnyxPrinterStatus_2 errors = decoded("0F 00 04 6C 6E 2E 60");
    EXPECT_EQ(errors.compulsionSwitch, 1u);
    EXPECT_EQ(errors.overTemp, 1u);
    EXPECT_EQ(errors.unrecoverableError, 1u);
    EXPECT_EQ(errors.cutterError, 1u);
    EXPECT_EQ(errors.mechError, 1u);
    EXPECT_EQ(errors.headThermistorError, 1u);
    EXPECT_EQ(errors.receiveBufferOverflow, 1u);
    EXPECT_EQ(errors.pageModeCmdError, 1u);
    EXPECT_EQ(errors.blackMarkError, 1u);
    EXPECT_EQ(errors.presenterPaperJamError, 1u);
    EXPECT_EQ(errors.headUpError, 1u);
    EXPECT_EQ(errors.voltageError, 1u);
    EXPECT_EQ(errors.receiptBlackMarkDetection, 1u);
    EXPECT_EQ(errors.receiptPaperEmpty, 1u);
    EXPECT_EQ(errors.receiptPaperNearEmptyInner, 1u);
    EXPECT_EQ(errors.receiptPaperNearEmptyOuter, 1u);
    // Not every flag follows a set bit: slipPaperPresent was 1 above with a last byte of 0x02 and
    // is 0 here with 0x60.
    EXPECT_EQ(errors.slipPaperPresent, 0u);
    EXPECT_EQ(errors.validationPaperPresent, 0u);
}

TEST(OnyxStatus, ReadsTheEtbCounterAndPresenterState) {
    // The counter is split over byte 7: bits 1 to 3 are its low part and bits 5 and 6 its high
    // part. 0x6E gives 7 + 0x18 = 0x1F, and 0x02 gives 1.
    EXPECT_EQ(decoded("23 00 00 00 00 00 00 6E 00").etbCounter, 0x1F);
    EXPECT_EQ(decoded("23 00 00 00 00 00 00 02 00").etbCounter, 1);
    // The state sits one bit up in byte 8, so 0x0E gives 7.
    EXPECT_EQ(decoded("23 00 00 00 00 00 00 00 0E").presenterState, 7);
    EXPECT_EQ(decoded("23 00 00 00 00 00 00 00 00").etbAvailable, 1u);
    EXPECT_EQ(decoded("23 00 00 00 00 00 40 00 00").validationPaperPresent, 1u);
}

TEST(OnyxStatus, AStatusShorterThanItsLengthByteDecodesWhatArrived) {
    OnyxPrinterStatus_2 conditions = decoded("23 86 08 00 00 00 00");
    EXPECT_EQ(conditions.offline, 1u);
    EXPECT_EQ(conditions.rawLength, 7u);
    EXPECT_EQ(conditions.etbAvailable, 0u);
    EXPECT_EQ(conditions.etbCounter, 0);

    // With eight of nine bytes the counter can already be read, but etbAvailable stays 0 until the
    // ninth has arrived.
    OnyxPrinterStatus_2 withCounter = decoded("23 00 00 00 00 00 00 6E");
    EXPECT_EQ(withCounter.etbCounter, 0x1F);
    EXPECT_EQ(withCounter.presenterState, 0);
    EXPECT_EQ(withCounter.etbAvailable, 0u);
}

TEST(OnyxStatus, RefusesFewerThanSevenBytes) {
    OnyxPrinterStatus_2 s;
    // Set beforehand to show that a refused status leaves the parsed fields as they were.
    s.coverOpen = 1;
    platform::Bytes raw = platform::bytesFromHex("0F 00 00 00 00 00");
    setRawStatus(s, raw.data(), raw.size());
    EXPECT_FALSE(BuildParsedStatus(s));
    EXPECT_EQ(s.coverOpen, 1u);
}

TEST(OnyxStatus, NeverReadsCounterBytesThatWereNotReceived) {
    OnyxPrinterStatus_2 s;
    // Fills the bytes past the received seven with ones; reading them would give a counter of 0x1F
    // and a presenter state of 7 instead of 0.
    s.raw.fill(0xFF);
    s.raw[0] = 0x0F;
    s.rawLength = 7;
    ASSERT_TRUE(BuildParsedStatus(s));
    EXPECT_EQ(s.etbCounter, 0);
    EXPECT_EQ(s.presenterState, 0);
}

TEST(EscPosStatus, DecodesEachReplyKind) {
    struct Case {
        int kind;
        uint8_t r0;
        uint8_t r2;
        uint32_t coverOpen, offline, compulsion, paperEmpty;
    };
    // Flags start as cover 0, offline 0, compulsion 0, paper 0 unless a kind sets them.
    const Case cases[] = {
        {0, 0x00, 0, 0, 0, 1, 0},    {0, 0x04, 0, 0, 0, 0, 0},    {1, 0x04, 0, 1, 1, 0, 0},
        {1, 0x00, 0, 0, 0, 0, 0},    {2, 0x60, 0, 0, 1, 0, 1},    {2, 0x20, 0, 0, 0, 0, 0},
        {3, 0x28, 0x0C, 1, 1, 1, 1}, {3, 0x04, 0x04, 0, 0, 0, 0}, {7, 0xFF, 0xFF, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        OnyxPrinterStatus_2 s;
        // Leftovers from an earlier status, which each kind has to clear because these replies do
        // not carry them.
        s.etbCounter = 5;
        s.stackerFull = 1;
        s.raw[0] = c.r0;
        s.raw[2] = c.r2;
        s.rawLength = 4;
        ASSERT_TRUE(BuildParsedStatusESCPOS(s, c.kind));
        EXPECT_EQ(s.coverOpen, c.coverOpen) << c.kind << " " << int(c.r0);
        EXPECT_EQ(s.offline, c.offline) << c.kind << " " << int(c.r0);
        EXPECT_EQ(s.compulsionSwitch, c.compulsion) << c.kind << " " << int(c.r0);
        EXPECT_EQ(s.receiptPaperEmpty, c.paperEmpty) << c.kind << " " << int(c.r0);
        EXPECT_EQ(s.etbCounter, 0);
        EXPECT_EQ(s.stackerFull, 0u);
    }
}

TEST(EscPosStatus, KindsZeroToTwoAccumulateInOneRecord) {
    OnyxPrinterStatus_2 s;
    s.rawLength = 1;
    s.raw[0] = 0x04;
    ASSERT_TRUE(BuildParsedStatusESCPOS(s, 1));
    // The second reply says nothing about the cover, so coverOpen must survive from the first.
    s.raw[0] = 0x60;
    ASSERT_TRUE(BuildParsedStatusESCPOS(s, 2));
    EXPECT_EQ(s.coverOpen, 1u);
    EXPECT_EQ(s.offline, 1u);
    EXPECT_EQ(s.receiptPaperEmpty, 1u);
}

TEST(EscPosStatus, AnEmptyReplyFails) {
    OnyxPrinterStatus_2 s;
    // A new record has received no bytes, which is a failure and not a status with all flags
    // clear.
    EXPECT_FALSE(BuildParsedStatusESCPOS(s, 3));
}

TEST(StatusConversion, CopiesTheFieldsOfEachLevel) {
    OnyxPrinterStatus_2 full = decoded("23 00 04 04 02 00 02 6E 00");
    ASSERT_EQ(full.headThermistorError, 1u);
    OnyxPrinterStatus_0 zero;
    // The type of the target pointer selects the level; the raw bytes and their length travel
    // along with the parsed fields.
    ConvertPrinterStatus(full, &zero);
    EXPECT_EQ(zero.compulsionSwitch, 1u);
    EXPECT_EQ(zero.mechError, 1u);
    EXPECT_EQ(zero.stackerFull, 1u);
    EXPECT_EQ(zero.headUpError, 1u);
    EXPECT_EQ(zero.etbCounter, 0x1F);
    EXPECT_EQ(zero.rawLength, 9u);
    EXPECT_EQ(zero.raw[7], 0x6E);
    OnyxPrinterStatus_1 one;
    ConvertPrinterStatus(full, &one);
    EXPECT_EQ(one.slipCOF, 1u);
    EXPECT_EQ(one.presenterPaperPresent, 1u);
    EXPECT_EQ(one.etbAvailable, 1u);
    OnyxPrinterStatus_2 copy;
    ConvertPrinterStatus(full, &copy);
    EXPECT_EQ(copy.voltageError, 1u);
    EXPECT_EQ(copy.raw, full.raw);
}
