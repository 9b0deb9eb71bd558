/*
 * Checks how barcode rows are built dot by dot, and how the text under them is laid out. Most
 * tests drive the base builder through a subclass that adds nothing, reading back its packed row
 * and running width. That width includes the starting offset and keeps growing even when a bar is
 * not drawn. The others go through the factory, the glyph lookup or the complete graphic command.
 */
#include "printer-extension/graphics/HriFont.h"
#include "printer-extension/graphics/ISIBBarcodeBuilder.h"
#include "printer-extension/graphics/SCBBarcode.h"
#include "printer-extension/graphics/UpceBuilderImpl.h"

#include <gtest/gtest.h>

#include <limits>

using platform::Bytes;

namespace {

class PlainBuilder : public ISIBBarcodeBuilder {
public:
    using ISIBBarcodeBuilder::ISIBBarcodeBuilder;
};

// Dot 0 is the top bit of byte 0, so dot 10 is tested with 20 hex in byte 1.
bool dot(const ISIBBarcodeBuilder& b, int64_t x) {
    return (b.barcodeImage()[static_cast<size_t>(x / 8)] & (0x80 >> (x % 8))) != 0;
}

TEST(BarcodeImageBuilder, BarsSetTheirDotsMostSignificantFirst) {
    PlainBuilder one(0);
    one.setBarElement(1);
    EXPECT_EQ(one.barcodeImage()[0], 0x80);
    PlainBuilder wide(0);
    // Five white dots then fifteen black ones cover dots 5 to 19: 07, FF, F0.
    wide.setSpaceElement(5);
    wide.setBarElement(15);
    EXPECT_EQ(wide.barcodeImage()[0], 0x07);
    EXPECT_EQ(wide.barcodeImage()[1], 0xFF);
    EXPECT_EQ(wide.barcodeImage()[2], 0xF0);
    EXPECT_EQ(wide.width(), 20);
    EXPECT_EQ(wide.barcodeWidth(), 20);
}

TEST(BarcodeImageBuilder, BarsTooWideOrPastTheRowTakeRoomOnly) {
    PlainBuilder b(0);
    // 16 is one more than the widest bar drawn, yet still moves the position; a zero bar moves
    // nothing.
    b.setBarElement(16);
    b.setBarElement(0);
    EXPECT_EQ(b.width(), 16);
    PlainBuilder edge(2040);
    edge.setBarElement(8); // ends exactly at 2048
    EXPECT_TRUE(dot(edge, 2047));
    edge.setBarElement(1); // would end at 2049
    edge.setBarElement(1);
    // 2040 + 8 + 1 + 1: the two refused bars still count. Dot 2048 would be in byte 256, so bytes
    // from there on must stay clear.
    EXPECT_EQ(edge.width(), 2050);
    for (size_t i = 256; i < ISIBBarcodeBuilder::kRowBytes; ++i) {
        EXPECT_EQ(edge.barcodeImage()[i], 0) << i;
    }
}

TEST(BarcodeImageBuilder, NegativeOffsetIsTakenAsZero) {
    PlainBuilder b(-100);
    EXPECT_EQ(b.position(), 0);
    // Two dots per module turn 101 into 110011, which fills the byte as CC.
    b.createBarcodeImage("101", 2);
    EXPECT_EQ(b.barcodeImage()[0], 0xCC);
}

TEST(BarcodeImageBuilder, AnOffsetPastTheRowPrintsAsOneAtTheRowsEnd) {
    const Bytes data = platform::bytesOf("12345678901");
    Bytes atEnd;
    SCBBarcode::appendOnyxGraphic(atEnd, data, 1, 2, 2, true, ISIBBarcodeBuilder::kRowDots);
    // The largest value would overflow if a bar width were added to it, so it must behave like an
    // offset at the row's end.
    for (int64_t position : {int64_t{1} << 40, std::numeric_limits<int64_t>::max()}) {
        Bytes far;
        SCBBarcode::appendOnyxGraphic(far, data, 1, 2, 2, true, position);
        EXPECT_EQ(far, atEnd) << position;
    }
}

TEST(BarcodeImageBuilder, ElementStringsSkipOtherCharacters) {
    PlainBuilder modules(0);
    // The x and the dash take no room: 111000111 is nine dots, with E3 in the first byte.
    modules.createBarcodeImage("1x0-1", 3);
    EXPECT_EQ(modules.width(), 9);
    EXPECT_EQ(modules.barcodeImage()[0], 0xE3);
    PlainBuilder wideNarrow(0);
    // Upper case is a bar and lower case a space, W wide and N narrow: 111, 0, 1, 000 make E8.
    wideNarrow.createBarcodeImage("WnN?w", 3, 1);
    EXPECT_EQ(wideNarrow.width(), 8);
    EXPECT_EQ(wideNarrow.barcodeImage()[0], 0xE8);
}

TEST(BarcodeImageBuilder, TextCellsAreCentredUnderTheBars) {
    PlainBuilder narrow(0);
    // 90 / 8 leaves 11 dots a character, too few for a glyph; 96 / 8 gives 12, which is enough.
    narrow.setBarcodeWidth(90);
    narrow.createHriImage(platform::bytesOf("12345678"));
    EXPECT_FALSE(narrow.hriImage()); // 11 dots a character
    PlainBuilder fits(0);
    fits.createBarcodeImage(std::string(96, '1'), 1);
    fits.createHriImage(platform::bytesOf("11111111"));
    ASSERT_TRUE(fits.hriImage());
    EXPECT_EQ(fits.hriImage()->size(), 24u * 12u);

    // 100 dots for 7 characters: cells of 14, the first glyph 2 dots in.
    PlainBuilder seven(0);
    seven.createBarcodeImage(std::string(100, '0'), 1);
    seven.createHriImage(Bytes(7, 0x80));
    ASSERT_TRUE(seven.hriImage());
    // 100 dots round up to 13 bytes a row.
    int64_t rowBytes = 13;
    const Bytes& image = *seven.hriImage();
    auto black = [&](int64_t x, int64_t y) {
        return (image[static_cast<size_t>(y * rowBytes + x / 8)] & (0x80 >> (x % 8))) != 0;
    };
    // The hollow rectangle's outline starts at glyph column 1: dot 3, then every 14 dots.
    EXPECT_FALSE(black(2, 1));
    EXPECT_TRUE(black(3, 1));
    EXPECT_TRUE(black(3 + 14, 1));
    // Dot 96 is glyph column 10 of the seventh cell, which starts 6 x 14 dots after the first.
    EXPECT_TRUE(black(3 + 6 * 14 + 9, 10));
}

TEST(BarcodeImageBuilder, ControlAndUnknownBytesDrawBlank) {
    HriGlyph blank{};
    EXPECT_EQ(hriGlyph(0x05), blank);
    EXPECT_EQ(hriGlyph(0xF0), blank);
    EXPECT_NE(hriGlyph('A'), blank);
    EXPECT_NE(hriGlyph(0x81), hriGlyph(0x82));
}

TEST(BarcodeImageBuilder, FactoryPicksUpceForUnknownSymbologies) {
    for (uint64_t symbology : {0ull, 9ull, 1000ull}) {
        auto builder = ISIBBarcodeBuilder::createBarcodeImageBuilder(symbology, 40);
        EXPECT_NE(dynamic_cast<UpceBuilderImpl*>(builder.get()), nullptr);
        // Five digits are neither 11 nor 12, so nothing is drawn and the width stays at the offset
        // 40.
        builder->createImage(platform::bytesOf("12345"), 0); // refused
        EXPECT_EQ(builder->width(), 40);
        EXPECT_FALSE(builder->hriImage());
    }
}

} // namespace
