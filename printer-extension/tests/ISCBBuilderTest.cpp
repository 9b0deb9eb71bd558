/*
 * Checks the builder's composite calls, which wrap data in commands, and its plain byte calls.
 * Each composite runs twice: on an OnyxPRNT builder whose symbol output is replaced by a short
 * trace, and on the base class, where the commands add nothing and the text alone remains. The
 * same lambda serves both runs because it takes the base interface. Further tests cover the base
 * primitives, the buffer returned by commands(), and empty or null input.
 */
#include "printer-extension/ISCBBuilder.h"
#include "printer-extension/OnyxPRNTBuilderImpl.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

using platform::Bytes;
using platform::bytesFromHex;
using platform::bytesOf;
using platform::hexString;

// Two bytes without a terminating zero, so calls that take this pointer must also pass the length.
const uint8_t kText[] = {'a', 'b'};
// Holds the same bytes as kText, so the Data and Bytes forms of a composite share one expected
// result.
const Bytes kData = bytesOf("ab");

// The symbol primitives belong to the image and symbol encoders; this builder writes what it
// was given so that the composites around them can be checked: 'B' / 'P' / 'Q', the data, and
// the numeric arguments as single bytes.
class SymbolRecordingBuilder : public OnyxPRNTBuilderImpl {
public:
    // Trace for a barcode: 42, the data, then symbology, width, height and the text flag. A height
    // of 40 shows as 28.
    void appendBarcodeData(const Bytes& data, uint64_t symbology, uint64_t width, int64_t height,
                           bool hri) override {
        record('B', data, {symbology, width, static_cast<uint64_t>(height), hri});
    }
    void appendPdf417Data(const Bytes& data, int64_t line, int64_t column, uint64_t level,
                          int64_t module, int64_t aspect) override {
        // The signed arguments need the casts because a braced list refuses a narrowing conversion
        // from a signed variable to uint64_t.
        record('P', data,
               {static_cast<uint64_t>(line), static_cast<uint64_t>(column), level,
                static_cast<uint64_t>(module), static_cast<uint64_t>(aspect)});
    }
    void appendQrCodeData(const Bytes& data, uint64_t model, uint64_t level,
                          int64_t cell) override {
        record('Q', data, {model, level, static_cast<uint64_t>(cell)});
    }

private:
    // Writes through the raw byte calls, so the trace lands in the same buffer as the real
    // commands and shows their order around the symbol.
    void record(uint8_t kind, const Bytes& data, std::initializer_list<uint64_t> arguments) {
        appendRawByte(kind);
        appendRawData(data);
        for (uint64_t argument : arguments) {
            // Just the low byte is kept, so arguments in the rows must stay below 256 to be
            // recognisable.
            appendRawByte(static_cast<uint8_t>(argument));
        }
    }
};

struct CompositeCase {
    std::string name;
    std::function<void(ISCBBuilder&)> composite;
    std::string onyxPRNT; // with the OnyxPRNT primitives
    std::string plain;    // on the base, whose primitives append nothing
};

// Prints the name in place of the raw bytes of the row, which GoogleTest would otherwise show.
void PrintTo(const CompositeCase& row, std::ostream* out) {
    *out << row.name;
}

class Composite : public ::testing::TestWithParam<CompositeCase> {};

// A composite that forgets to switch a style off again, or does so before the data, fails here
// because the whole byte sequence is compared.
TEST_P(Composite, CallsItsPrimitivesAroundTheData) {
    SymbolRecordingBuilder emulation;
    GetParam().composite(emulation);
    EXPECT_EQ(hexString(emulation.commands()), hexString(bytesFromHex(GetParam().onyxPRNT)));
}

// Text still comes out of the base class, but barcodes, PDF417 and QR codes do not: their data
// goes through a primitive that appends nothing there, so those rows expect an empty string.
TEST_P(Composite, AppendsOnlyTheDataOnThePlainBase) {
    ISCBBuilder base;
    GetParam().composite(base);
    EXPECT_EQ(hexString(base.commands()), hexString(bytesFromHex(GetParam().plain)));
}

// Styles, sizes and alignment are set before the data and put back after it. Sizes are sent less
// one: width 2 and height 3 give 1B 57 01 and 1B 68 02, then both return to 00. The forms for one
// dimension leave the other at its normal size, sent as 00. A feed without a count is a plain 0A,
// while three lines give 1B 61 03 and 24 units give 1B 49 18.
const CompositeCase kComposites[] = {
    {"DataWithLineFeed", [](ISCBBuilder& b) { b.appendDataWithLineFeed(kData); }, "61 62 0A",
     "61 62"},
    {"BytesWithLineFeed", [](ISCBBuilder& b) { b.appendBytesWithLineFeed(kText, 2); }, "61 62 0A",
     "61 62"},
    {"DataWithLineFeedLines", [](ISCBBuilder& b) { b.appendDataWithLineFeed(kData, 3); },
     "61 62 1B 61 03", "61 62"},
    {"BytesWithLineFeedLines", [](ISCBBuilder& b) { b.appendBytesWithLineFeed(kText, 2, 3); },
     "61 62 1B 61 03", "61 62"},
    {"DataWithUnitFeed", [](ISCBBuilder& b) { b.appendDataWithUnitFeed(kData, 24); },
     "61 62 1B 49 18", "61 62"},
    {"BytesWithUnitFeed", [](ISCBBuilder& b) { b.appendBytesWithUnitFeed(kText, 2, 24); },
     "61 62 1B 49 18", "61 62"},
    {"DataWithEmphasis", [](ISCBBuilder& b) { b.appendDataWithEmphasis(kData); },
     "1B 45 61 62 1B 46", "61 62"},
    {"BytesWithEmphasis", [](ISCBBuilder& b) { b.appendBytesWithEmphasis(kText, 2); },
     "1B 45 61 62 1B 46", "61 62"},
    {"DataWithInvert", [](ISCBBuilder& b) { b.appendDataWithInvert(kData); }, "1B 34 61 62 1B 35",
     "61 62"},
    {"BytesWithInvert", [](ISCBBuilder& b) { b.appendBytesWithInvert(kText, 2); },
     "1B 34 61 62 1B 35", "61 62"},
    {"DataWithUnderLine", [](ISCBBuilder& b) { b.appendDataWithUnderLine(kData); },
     "1B 2D 31 61 62 1B 2D 30", "61 62"},
    {"BytesWithUnderLine", [](ISCBBuilder& b) { b.appendBytesWithUnderLine(kText, 2); },
     "1B 2D 31 61 62 1B 2D 30", "61 62"},
    {"DataWithMultiple", [](ISCBBuilder& b) { b.appendDataWithMultiple(kData, 2, 3); },
     "1B 57 01 1B 68 02 61 62 1B 57 00 1B 68 00", "61 62"},
    {"BytesWithMultiple", [](ISCBBuilder& b) { b.appendBytesWithMultiple(kText, 2, 2, 3); },
     "1B 57 01 1B 68 02 61 62 1B 57 00 1B 68 00", "61 62"},
    {"MultipleHeight", [](ISCBBuilder& b) { b.appendMultipleHeight(3); }, "1B 57 00 1B 68 02", ""},
    {"DataWithMultipleHeight", [](ISCBBuilder& b) { b.appendDataWithMultipleHeight(kData, 3); },
     "1B 57 00 1B 68 02 61 62 1B 57 00 1B 68 00", "61 62"},
    {"BytesWithMultipleHeight",
     [](ISCBBuilder& b) { b.appendBytesWithMultipleHeight(kText, 2, 3); },
     "1B 57 00 1B 68 02 61 62 1B 57 00 1B 68 00", "61 62"},
    {"MultipleWidth", [](ISCBBuilder& b) { b.appendMultipleWidth(2); }, "1B 57 01 1B 68 00", ""},
    {"DataWithMultipleWidth", [](ISCBBuilder& b) { b.appendDataWithMultipleWidth(kData, 2); },
     "1B 57 01 1B 68 00 61 62 1B 57 00 1B 68 00", "61 62"},
    {"BytesWithMultipleWidth", [](ISCBBuilder& b) { b.appendBytesWithMultipleWidth(kText, 2, 2); },
     "1B 57 01 1B 68 00 61 62 1B 57 00 1B 68 00", "61 62"},
    // The position stays in force: the following data prints there too.
    {"DataWithAbsolutePosition",
     [](ISCBBuilder& b) {
         b.appendDataWithAbsolutePosition(kData, 300);
         // Had the composite restored the position, extra bytes would stand between the two copies
         // of 61 62.
         b.appendData(kData);
     },
     "1B 1D 41 2C 01 61 62 61 62", "61 62 61 62"},
    {"BytesWithAbsolutePosition",
     [](ISCBBuilder& b) { b.appendBytesWithAbsolutePosition(kText, 2, 300); },
     "1B 1D 41 2C 01 61 62", "61 62"},
    {"DataWithAlignment", [](ISCBBuilder& b) { b.appendDataWithAlignment(kData, 2); },
     "1B 1D 61 32 61 62 1B 1D 61 30", "61 62"},
    {"BytesWithAlignment", [](ISCBBuilder& b) { b.appendBytesWithAlignment(kText, 2, 1); },
     "1B 1D 61 31 61 62 1B 1D 61 30", "61 62"},
    {"PeripheralTakes200ms", [](ISCBBuilder& b) { b.appendPeripheral(0); }, "1B 07 14 14 07", ""},
    {"SoundRepeatsOnce", [](ISCBBuilder& b) { b.appendSound(2); },
     "1B 1D 19 11 00 0A 0A 1B 1D 19 12 00 01 00", ""},
    {"BarcodeBytes", [](ISCBBuilder& b) { b.appendBarcodeBytes(kText, 2, 4, 2, 40, true); },
     "42 61 62 04 02 28 01", ""},
    {"BarcodeWithAbsolutePosition",
     [](ISCBBuilder& b) { b.appendBarcodeDataWithAbsolutePosition(kData, 4, 2, 40, false, 40); },
     "1B 1D 41 28 00 42 61 62 04 02 28 00", ""},
    {"BarcodeBytesWithAbsolutePosition",
     [](ISCBBuilder& b) {
         // The number 2 after the pointer is its length, then come symbology 4, width 2, height
         // 40, no text and position 40. So 28 appears twice: first as the low byte of the
         // position, followed by 00, and later as the height in the trace.
         b.appendBarcodeBytesWithAbsolutePosition(kText, 2, 4, 2, 40, false, 40);
     },
     "1B 1D 41 28 00 42 61 62 04 02 28 00", ""},
    {"BarcodeWithAlignment",
     [](ISCBBuilder& b) { b.appendBarcodeDataWithAlignment(kData, 4, 2, 40, false, 1); },
     "1B 1D 61 31 42 61 62 04 02 28 00 1B 1D 61 30", ""},
    {"BarcodeBytesWithAlignment",
     [](ISCBBuilder& b) { b.appendBarcodeBytesWithAlignment(kText, 2, 4, 2, 40, false, 1); },
     "1B 1D 61 31 42 61 62 04 02 28 00 1B 1D 61 30", ""},
    {"Pdf417Bytes", [](ISCBBuilder& b) { b.appendPdf417Bytes(kText, 2, 1, 2, 3, 4, 5); },
     "50 61 62 01 02 03 04 05", ""},
    {"Pdf417WithAbsolutePosition",
     [](ISCBBuilder& b) { b.appendPdf417DataWithAbsolutePosition(kData, 1, 2, 3, 4, 5, 40); },
     "1B 1D 41 28 00 50 61 62 01 02 03 04 05", ""},
    {"Pdf417BytesWithAbsolutePosition",
     [](ISCBBuilder& b) { b.appendPdf417BytesWithAbsolutePosition(kText, 2, 1, 2, 3, 4, 5, 40); },
     "1B 1D 41 28 00 50 61 62 01 02 03 04 05", ""},
    {"Pdf417WithAlignment",
     [](ISCBBuilder& b) { b.appendPdf417DataWithAlignment(kData, 1, 2, 3, 4, 5, 2); },
     "1B 1D 61 32 50 61 62 01 02 03 04 05 1B 1D 61 30", ""},
    {"Pdf417BytesWithAlignment",
     [](ISCBBuilder& b) { b.appendPdf417BytesWithAlignment(kText, 2, 1, 2, 3, 4, 5, 2); },
     "1B 1D 61 32 50 61 62 01 02 03 04 05 1B 1D 61 30", ""},
    {"QrCodeBytes", [](ISCBBuilder& b) { b.appendQrCodeBytes(kText, 2, 2, 1, 8); },
     "51 61 62 02 01 08", ""},
    {"QrCodeWithAbsolutePosition",
     [](ISCBBuilder& b) { b.appendQrCodeDataWithAbsolutePosition(kData, 2, 1, 8, 40); },
     "1B 1D 41 28 00 51 61 62 02 01 08", ""},
    {"QrCodeBytesWithAbsolutePosition",
     [](ISCBBuilder& b) { b.appendQrCodeBytesWithAbsolutePosition(kText, 2, 2, 1, 8, 40); },
     "1B 1D 41 28 00 51 61 62 02 01 08", ""},
    {"QrCodeWithAlignment",
     [](ISCBBuilder& b) { b.appendQrCodeDataWithAlignment(kData, 2, 1, 8, 1); },
     "1B 1D 61 31 51 61 62 02 01 08 1B 1D 61 30", ""},
    {"QrCodeBytesWithAlignment",
     [](ISCBBuilder& b) { b.appendQrCodeBytesWithAlignment(kText, 2, 2, 1, 8, 1); },
     "1B 1D 61 31 51 61 62 02 01 08 1B 1D 61 30", ""},
};
// Both Composite tests run for every row, so a new composite needs just one entry with its two
// expected strings.
INSTANTIATE_TEST_SUITE_P(ISCBBuilder, Composite, ::testing::ValuesIn(kComposites),
                         [](const auto& info) { return info.param.name; });

// Calls the primitives of the base class one after another with ordinary arguments. A subclass for
// a dialect that lacks a command can therefore leave that primitive alone, and the call adds no
// bytes.
TEST(ISCBBuilder, StartsEmptyAndItsPrimitivesAppendNothing) {
    ISCBBuilder base;
    EXPECT_TRUE(base.commands().empty());
    base.beginDocument();
    base.appendInitialization(0);
    base.appendFontStyle(1);
    base.appendCodePage(1);
    base.appendInternational(1);
    base.appendLineFeed();
    base.appendLineFeed(2);
    base.appendUnitFeed(2);
    base.appendCharacterSpace(2);
    base.appendLineSpace(2);
    base.appendEmphasis(true);
    base.appendInvert(true);
    base.appendMultiple(2, 2);
    base.appendUnderLine(true);
    base.appendLogo(0, 1);
    base.appendAbsolutePosition(2);
    base.appendAlignment(1);
    base.appendHorizontalTabPosition({8});
    base.appendCutPaper(0);
    base.appendPeripheral(0, 200);
    base.appendSound(0, 1);
    // The symbol calls are given real data, and even that must not reach the buffer.
    base.appendBarcodeData(kData, 4, 2, 40, true);
    base.appendPdf417Data(kData, 1, 2, 3, 4, 5);
    base.appendQrCodeData(kData, 2, 1, 8);
    base.appendBlackMark(1);
    base.beginPageMode({0, 0, 100, 100}, 0);
    base.appendPageModeVerticalAbsolutePosition(2);
    base.appendPageModeRotation(1);
    base.endPageMode();
    base.endDocument();
    // One check at the end is enough: the calls share one buffer, so bytes from an earlier one
    // would still be there.
    EXPECT_TRUE(base.commands().empty());
}

TEST(ISCBBuilder, CommandsIsTheLiveBufferNotACopy) {
    OnyxPRNTBuilderImpl builder;
    // Taken before anything is appended, so a copy would still be empty at the comparison. The
    // reference is to the container, not its storage, and stays valid as the buffer grows, for as
    // long as the builder lives.
    const Bytes& commands = builder.commands();
    builder.beginDocument();
    builder.appendData(kData);
    EXPECT_EQ(hexString(commands), "1B 40 61 62");
}

TEST(ISCBBuilder, ByteOperationsAppendTheCallersBytesUnchanged) {
    ISCBBuilder builder;
    builder.appendByte(0x1B);
    // The zero byte is data like any other and does not end the sequence.
    builder.appendData({0x00, 0xFF});
    builder.appendBytes(kText, 2);
    builder.appendRawByte(0x0A);
    builder.appendRawData({0x40});
    // Length 1 takes the first byte of kText and no more, which is the single 61 at the end of the
    // expected string.
    builder.appendRawBytes(kText, 1);
    EXPECT_EQ(hexString(builder.commands()), "1B 00 FF 61 62 0A 40 61");
}

TEST(ISCBBuilder, EmptyOrAbsentBytesAppendNothing) {
    OnyxPRNTBuilderImpl builder;
    builder.appendBytes(kText, 0);
    // A null pointer counts as no data whatever length comes with it, so the length of 5 must not
    // lead to a read.
    builder.appendBytes(nullptr, 5);
    builder.appendRawBytes(nullptr, 5);
    builder.appendData({});
    builder.appendRawData({});
    // The composite still sends its commands around the absent data, so emphasis goes on with 1B
    // 45 and off with 1B 46. These four bytes are the entire expected output, which shows that the
    // calls before it added nothing.
    builder.appendBytesWithEmphasis(nullptr, 3);
    EXPECT_EQ(hexString(builder.commands()), "1B 45 1B 46");
}

} // namespace
