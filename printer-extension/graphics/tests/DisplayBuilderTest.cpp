/*
 * Pins the exact bytes the customer display builder produces. Append calls collect commands in the
 * builder, commands() shows them raw, and passThroughCommands() wraps them in a printer frame with
 * a 16-bit length. The tests go from single commands to the frame and its size limit, then to
 * bitmaps, whose pixels are checked by byte position. The last one shows that the base class, used
 * alone, ignores display commands and keeps raw bytes.
 */
#include "printer-extension/graphics/SCD222BuilderImpl.h"
#include "printer-extension/graphics/tests/TestImages.h"

#include <gtest/gtest.h>

using platform::Bytes;
using platform::hexString;

namespace {

TEST(DisplayBuilder, CommandTable) {
    struct Case {
        void (*append)(SCD222BuilderImpl&);
        const char* bytes;
    };
    // The rows also fix how arguments are encoded. International set 1 goes out as the raw byte
    // 01, but code page 2 as the digit 32. Position (20, 2) is sent as 02 then 14, so the second
    // argument comes first, and (21, 3) falls back to 1, 1. An empty pattern adds nothing to a
    // single-byte character but 32 zero bytes to a double-byte one.
    for (Case c : {
             Case{[](SCD222BuilderImpl& b) { b.appendBackSpace(); }, "08"},
             Case{[](SCD222BuilderImpl& b) { b.appendHorizontalTab(); }, "09"},
             Case{[](SCD222BuilderImpl& b) { b.appendLineFeed(); }, "0A"},
             Case{[](SCD222BuilderImpl& b) { b.appendCarriageReturn(); }, "0D"},
             Case{[](SCD222BuilderImpl& b) { b.appendInternational(1); }, "1B 52 01"},
             Case{[](SCD222BuilderImpl& b) { b.appendCodePage(2); }, "1B 52 32"},
             Case{[](SCD222BuilderImpl& b) { b.appendCodePage(6); }, "1B 52 36"},
             Case{[](SCD222BuilderImpl& b) { b.appendDeleteToEndOfLine(); }, "1B 5B 30 4B"},
             Case{[](SCD222BuilderImpl& b) { b.appendClearScreen(); }, "1B 5B 32 4A"},
             Case{[](SCD222BuilderImpl& b) { b.appendHomePosition(); }, "1B 5B 48 27"},
             Case{[](SCD222BuilderImpl& b) { b.appendTurnOn(true); }, "1B 5B 01 50"},
             Case{[](SCD222BuilderImpl& b) { b.appendTurnOn(false); }, "1B 5B 00 50"},
             Case{[](SCD222BuilderImpl& b) { b.appendSpecifiedPosition(1, 1); },
                  "1B 5B 01 3B 01 48"},
             Case{[](SCD222BuilderImpl& b) { b.appendSpecifiedPosition(21, 3); },
                  "1B 5B 01 3B 01 48"},
             Case{[](SCD222BuilderImpl& b) { b.appendSpecifiedPosition(20, 2); },
                  "1B 5B 02 3B 14 48"},
             Case{[](SCD222BuilderImpl& b) { b.appendCursorMode(1); }, "1B 5C 3F 4C 43 01"},
             Case{[](SCD222BuilderImpl& b) { b.appendCursorMode(2); }, "1B 5C 3F 4C 43 02"},
             Case{[](SCD222BuilderImpl& b) { b.appendCursorMode(5); }, "1B 5C 3F 4C 43 00"},
             Case{[](SCD222BuilderImpl& b) { b.appendContrastMode(4); }, "1B 5C 3F 4C 44 04 03"},
             Case{[](SCD222BuilderImpl& b) { b.appendUserDefinedCharacter(2, 0, {}); },
                  "1B 5C 3F 4C 57 01 3B 02 3B 00 3B"},
             Case{[](SCD222BuilderImpl& b) { b.appendUserDefinedDbcsCharacter(1, 0x8140, {}); },
                  "1B 5C 3F 4C 57 02 3B 01 3B 81 40 3B 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                  "00 00 "
                  "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
         }) {
        // A new builder for each case, since commands accumulate and the comparison covers the
        // whole buffer.
        SCD222BuilderImpl builder;
        c.append(builder);
        EXPECT_EQ(hexString(builder.commands()), c.bytes);
    }
    SCD222BuilderImpl withPattern;
    std::array<uint8_t, 16> pattern{};
    pattern.fill(0x5A);
    withPattern.appendUserDefinedCharacter(1, 0x41, pattern);
    // The 11 bytes of header seen in the table's case without a pattern, then the 16 pattern
    // bytes.
    EXPECT_EQ(withPattern.commands().size(), 11u + 16u);
}

TEST(DisplayBuilder, PassThroughFrame) {
    SCD222BuilderImpl empty;
    // With nothing appended there is still a frame: the four-byte prefix and a length of zero.
    EXPECT_EQ(hexString(empty.passThroughCommands()), "1B 1D 42 40 00 00");
    SCD222BuilderImpl text;
    text.appendData(Bytes(300, 'x'));
    Bytes frame = text.passThroughCommands();
    // The length counts the display bytes without the six of the header, low byte first: 300 is
    // 0x012C, sent as 2C 01.
    EXPECT_EQ(hexString(Bytes(frame.begin(), frame.begin() + 6)), "1B 1D 42 40 2C 01");
    EXPECT_EQ(frame.size(), 306u);
    // Framing must leave the collected commands as they were, so that a second call gives the same
    // frame instead of a frame within a frame.
    EXPECT_EQ(text.commands().size(), 300u);
    EXPECT_EQ(text.passThroughCommands(), frame);
}

// The 16-bit length cannot hold 65536: no frame at all rather than one that says 0 and lets the
// printer take the display bytes as its own commands.
TEST(DisplayBuilder, FrameTooLongForItsLengthIsRefused) {
    SCD222BuilderImpl builder;
    builder.appendData(Bytes(65535, 'x'));
    // 65535 is the largest value the length field holds; the byte appended next goes one past it.
    EXPECT_EQ(builder.passThroughCommands().size(), 65535u + 6u);
    builder.appendByte('y');
    EXPECT_TRUE(builder.passThroughCommands().empty());
}

TEST(DisplayBuilder, BitmapIsColumnsOfInvertedBytes) {
    struct Case {
        uint32_t argb;
        uint8_t fill;
    };
    // White and fully transparent pixels both give set bits, opaque black gives clear ones, so a
    // transparent background stays blank.
    for (Case c : {Case{0xFFFFFFFF, 0xFF}, Case{0xFF000000, 0x00}, Case{0x00000000, 0xFF}}) {
        CairoImage image = testimages::solid(10, 10, c.argb);
        // Solid black or white leaves no rounding error to spread, so the result must be the same
        // with and without diffusion.
        for (bool diffusion : {false, true}) {
            SCD222BuilderImpl builder;
            builder.appendBitmap(image.get(), diffusion);
            // The two command bytes 1B 20, then 160 columns of 40 dots, five bytes a column: 160 *
            // 5 = 800. The 10 by 10 image has to cover that whole area.
            Bytes expected(2 + 800, c.fill);
            expected[0] = 0x1B;
            expected[1] = 0x20;
            EXPECT_EQ(builder.commands(), expected) << std::hex << c.argb;
        }
    }
    // One black dot at the top of column 1: byte 5 (column 1, rows 0..7) lacks its top bit.
    CairoImage dot =
        testimages::blackWhere(160, 40, [](int64_t x, int64_t y) { return x == 1 && y == 0; });
    SCD222BuilderImpl builder;
    builder.appendBitmap(dot.get(), false);
    // The 2 skips the command prefix. Row 0 is the highest bit, so one black dot turns FF into 7F.
    EXPECT_EQ(builder.commands()[2 + 5], 0x7F);
    // Byte 4 is the foot of column 0. It must stay white, which would fail if the data ran along
    // rows or the dot slipped by a byte.
    EXPECT_EQ(builder.commands()[2 + 4], 0xFF);
}

TEST(DisplayBuilder, ImageThatCannotBeDrawnAppendsNothing) {
    SCD222BuilderImpl builder;
    // These bytes are not a PNG. The 1B 20 prefix must not go out either, or the display would
    // take whatever follows as the 800 bitmap bytes.
    CairoImage undecodable = decodePngImage(platform::bytesOf("no picture"));
    builder.appendBitmap(undecodable.get(), true);
    EXPECT_TRUE(builder.commands().empty());
}

TEST(DisplayBuilder, TheBaseAppendsOnlyRawBytes) {
    ISDCBBuilder base;
    base.appendClearScreen();
    base.appendCursorMode(1);
    base.appendByte(0x41);
    base.appendBytes(reinterpret_cast<const uint8_t*>("BC"), 2);
    // A null pointer appends nothing even with a length of 5.
    base.appendBytes(nullptr, 5);
    EXPECT_EQ(platform::textOf(base.commands()), "ABC");
}

} // namespace
