/*
 * Checks drawer, display and printer commands byte for byte, and checks which image bodies are
 * accepted and how they are resized. Expected and actual bytes are mostly compared as hex text, so
 * a failure shows the differing bytes. Image tests follow the path of a print job: a data URL is
 * decoded to a row source, redrawn at 384 dots where needed, then turned into commands. ASSERT
 * checks guard later dereferences, since a failed one leaves the test at once.
 */
#include "app/CashDrawerFunctions.h"
#include "app/DisplayFunctions.h"
#include "app/PageImage.h"
#include "app/PrinterFunctions.h"
#include "app/tests/PrintTestImages.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Bytes.h"
#include "platform/graphics/tests/PngWriter.h"
#include "printer-extension/graphics/SCD222BuilderImpl.h"

#include <gtest/gtest.h>
#include <png.h>

using platform::bytesFromHex;
using platform::hexString;

namespace {

struct DrawerCase {
    PortavoExtEmulation emulation;
    const char* bytes;
};

TEST(CashDrawerFunctions, PulsesTheFirstDrawerInEachLanguage) {
    const DrawerCase cases[] = {
        {PortavoExtEmulationOnyxPRNT, "1B 40 1B 07 14 14 07"},
        {PortavoExtEmulationEscPos, "1B 40 1D 50 B4 B4 1C 43 31 1B 70 30 64 64"},
        // The mobile language has no drawer pulse: only the document frame goes out.
        {PortavoExtEmulationEscPosMobile, "1B 40 1C 43 31"},
    };
    for (const auto& c : cases) {
        // The expected text goes through bytesFromHex and back so that both sides have the same
        // hex formatting.
        EXPECT_EQ(hexString(CashDrawerFunctions::makeDrawerOpenCommands(c.emulation, 0)),
                  hexString(bytesFromHex(c.bytes)))
            << "emulation " << c.emulation;
    }
}

struct DisplayTextCase {
    const char* name;
    std::string text;
    // Only the leading bytes of the screen; the test fills the rest with zeros.
    platform::Bytes screenStart;
};

platform::Bytes displayText(const std::string& text) {
    SCD222BuilderImpl builder;
    DisplayFunctions::appendDisplayText(text, builder);
    return builder.commands();
}

TEST(DisplayFunctions, WritesOneScreenOfLatin1FromTheTopLeft) {
    // Twelve bytes that precede the text in each case; the next test skips the same twelve.
    const platform::Bytes home = bytesFromHex("1B 5C 3F 4C 43 00 1B 5B 01 3B 01 48");
    // Characters with no Latin-1 form and invalid bytes each become 80, which keeps them distinct
    // from a typed question mark, 3F. The \xFF and A literals are split because a hex escape takes
    // in each hex digit that follows, and A is one.
    const DisplayTextCase cases[] = {
        {"two letters", "Hi", bytesFromHex("48 69")},
        {"Latin-1 letters", "\xC3\xA9\xC3\xBC", bytesFromHex("E9 FC")},
        {"a question mark stays a question mark", "?", bytesFromHex("3F")},
        {"a character Latin-1 lacks", "\xE2\x82\xAC?", bytesFromHex("80 3F")},
        {"bytes that are not UTF-8",
         "\xFF"
         "A",
         bytesFromHex("80 41")},
    };
    for (const auto& c : cases) {
        platform::Bytes expected = home;
        // Short text must still send a full screen: "Hi" gives 48 69 and then 38 zero bytes.
        platform::Bytes screen(DisplayFunctions::kScreenBytes, 0);
        std::copy(c.screenStart.begin(), c.screenStart.end(), screen.begin());
        expected.insert(expected.end(), screen.begin(), screen.end());
        EXPECT_EQ(hexString(displayText(c.text)), hexString(expected)) << c.name;
    }
}

TEST(DisplayFunctions, DropsTextBeyondOneScreen) {
    std::string text(50, 'x');
    platform::Bytes bytes = displayText(text);
    // Must hold before the slice below, because begin() + 12 is invalid on a shorter buffer. Of
    // the 50 characters, 40 remain.
    ASSERT_EQ(bytes.size(), 12u + DisplayFunctions::kScreenBytes);
    EXPECT_EQ(platform::textOf(platform::Bytes(bytes.begin() + 12, bytes.end())),
              std::string(40, 'x'));
}

TEST(DisplayFunctions, CharacterSetEndsInTheCodePagesPattern) {
    struct Case {
        int64_t codePage;
        const char* tail;
    };
    // Each tail is 20 bytes: twenty single-byte codes for page 6, or ten two-byte codes with a
    // fixed first byte for the others.
    const Case cases[] = {
        {6, "A0 A1 A2 A3 A4 A5 A6 A7 A8 A9 AA AB AC AD AE AF B0 B1 B2 B3"},
        {13, "B0 A1 B0 A2 B0 A3 B0 A4 B0 A5 B0 A6 B0 A7 B0 A8 B0 A9 B0 AA"},
        {10, "88 A0 88 A1 88 A2 88 A3 88 A4 88 A5 88 A6 88 A7 88 A8 88 A9"},
        {12, "A4 40 A4 41 A4 42 A4 43 A4 44 A4 45 A4 46 A4 47 A4 48 A4 49"},
    };
    for (const auto& c : cases) {
        SCD222BuilderImpl builder;
        DisplayFunctions::appendDisplayCharacterSet(builder, 1, c.codePage);
        platform::Bytes expected =
            bytesFromHex("1B 5C 3F 4C 43 00 1B 5B 01 3B 01 48 1B 52 01 1B 52 "
                         "2D 20 20 20 23 24 40 5B 5C 5D 5E 60 7B 7C 7D 7E "
                         "20 20 20 2D");
        // Index 17 is just after the second 1B 52: 12 opening bytes, 3 for 1B 52 01, then 2. The
        // page number is sent offset by 48, so 6 becomes 36 and 13 becomes 3D. The 20 fixed bytes
        // that follow and the 20-byte tail fill the 40-byte screen.
        expected.insert(expected.begin() + 17, uint8_t(c.codePage + 48));
        platform::Bytes tail = bytesFromHex(c.tail);
        expected.insert(expected.end(), tail.begin(), tail.end());
        EXPECT_EQ(hexString(builder.commands()), hexString(expected)) << "code page " << c.codePage;
    }
}

TEST(PageImage, RefusesBodiesThatHoldNoImage) {
    struct Case {
        const char* name;
        std::string body;
    };
    // The prefix is 22 characters long and the first body has only 19, so there is nothing to cut
    // off. The last one has three Base64 characters, one short of a group of four.
    const Case cases[] = {
        {"shorter than the prefix", "data:image/png;base"},
        {"not Base64", "data:image/png;base64,QUJD"},
        {"Base64 of text", "data:image/png;base64,aGVsbG8gd29ybGQh"},
        {"broken Base64", "data:image/png;base64,QUJ"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(PageImage::decodeDataURL(c.body).ok()) << c.name;
    }
}

TEST(PageImage, DropsThePrefixUnreadAndIgnoresStrayCharacters) {
    std::string body = printtest::blackPngDataURL(192, 100);
    // Swaps the 22 prefix characters for filler of the same length, leaving the payload where it
    // was.
    std::string otherPrefix = "xxxxxxxxxxxxxxxxxxxxxx" + body.substr(22);
    // Position 40 is 18 characters into the payload, so the stray characters split a group of
    // four.
    otherPrefix.insert(40, "\n !");
    auto image = PageImage::decodeDataURL(otherPrefix);
    ASSERT_TRUE(image.ok());
    EXPECT_EQ((*image)->width(), 192);
    EXPECT_EQ((*image)->height(), 100);
}

TEST(PageImage, RedrawsAt384PixelsWide) {
    struct Case {
        int width, height, newHeight;
    };
    // Height scales with width: 100 * 384 / 192 = 200 when enlarging, 1000 * 384 / 768 = 500 when
    // shrinking.
    for (const Case& c : {Case{192, 100, 200}, Case{768, 1000, 500}}) {
        auto image = PageImage::decodeDataURL(printtest::blackPngDataURL(c.width, c.height));
        ASSERT_TRUE(image.ok());
        auto resized = PageImage::resizeImageWithImage(**image, 384);
        ASSERT_TRUE(resized);
        EXPECT_EQ(resized->width(), 384);
        EXPECT_EQ(resized->height(), c.newHeight);
    }
}

// A header may claim any size: a picture that would be too tall to convert once redrawn is
// refused here, not printed as a cut with nothing above it.
TEST(PageImage, RefusesARedrawTooTallToConvert) {
    class Claimed : public platform::PixelRows {
    public:
        explicit Claimed(int64_t height) : height_(height) {}
        int64_t width() const override { return 1; }
        int64_t height() const override { return height_; }
        platform::PixelFormat format() const override { return platform::PixelFormat::Grey8; }
        // Supplies no pixels, yet the 100-row picture must be accepted, so the decision rests on
        // the claimed size.
        const uint8_t* nextRow() override { return nullptr; }

    private:
        int64_t height_;
    };
    // At width 1 the scale is 384, so this would become 768,000,000 rows, while the 100-row one
    // becomes 38,400.
    Claimed tall(2'000'000);
    EXPECT_FALSE(PageImage::resizeImageWithImage(tall, 384));
    Claimed fits(100);
    EXPECT_TRUE(PageImage::resizeImageWithImage(fits, 384));
}

// Grey stays grey on the page path; the same picture in any colour type prints the same bytes.
TEST(PageImage, GreyAndColourPngsOfOnePicturePrintAlike) {
    // Mixes dark blocks of 20 with shades from 55 to 254. Equal channels and full alpha mean the
    // colour versions carry the same grey values.
    auto receiptLike = [](int x, int y) -> pngtest::Rgba {
        auto v = static_cast<uint8_t>((x / 3 + y / 5) % 7 == 0 ? 20 : (x * y) % 200 + 55);
        return {v, v, v, 255};
    };
    const pngtest::Kind kinds[] = {{"grey", PNG_COLOR_TYPE_GRAY, 8},
                                   {"colour", PNG_COLOR_TYPE_RGB, 8},
                                   {"colour and alpha", PNG_COLOR_TYPE_RGB_ALPHA, 8}};
    std::vector<std::string> jobs;
    for (const pngtest::Kind& kind : kinds) {
        auto image = PageImage::decodeDataURL(
            "data:image/png;base64," +
            platform::base64Encode(pngtest::write(576, 90, kind, receiptLike)));
        ASSERT_TRUE(image.ok()) << kind.name;
        auto receipt = PageImage::resizeImageWithImage(**image, 384);
        ASSERT_TRUE(receipt);
        jobs.push_back(hexString(
            PrinterFunctions::makeImagePrintCommands(PortavoExtEmulationEscPos, *receipt)));
        // Checked after the commands are built, so that an error met while reading rows for the
        // job is caught too.
        EXPECT_FALSE((*image)->failed());
    }
    // The width field 30 00 is low byte first: 48 bytes of 8 dots make 384.
    EXPECT_NE(jobs[0].find("1D 76 30 00 30 00"), std::string::npos) << "printed 384 dots wide";
    EXPECT_EQ(jobs[1], jobs[0]);
    EXPECT_EQ(jobs[2], jobs[0]);
}

TEST(PrinterFunctions, PrintsTheImageInBandsAndCutsAfterAFeed) {
    auto image = PageImage::decodeDataURL(printtest::blackPngDataURL(384, 200));
    ASSERT_TRUE(image.ok());
    // The picture is already 384 wide, so it goes in without a redraw.
    platform::Bytes bytes =
        PrinterFunctions::makeImagePrintCommands(PortavoExtEmulationOnyxPRNT, **image);
    EXPECT_EQ(hexString(bytes), hexString(printtest::onyxBlackJob(384, 200)));
}

} // namespace
