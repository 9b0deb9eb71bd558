/*
 * Follows a reader's barcode reply from its raw bytes to the delegates that hear of it. The
 * leading bytes give the type, the type mode decides how they are read, and the rest is the code.
 * Each delegate is then told in one form, bytes or text, and scan mode 4 first asks a filter
 * whether the code was seen before. That filter lives as long as the process, so state can pass
 * from one run of a test to the next.
 */
#include "payment/AudioReaderSDK/ASCBarcodeNotify.h"
#include "payment/AudioReaderSDK/ASCBarcodeDuplicateFilter.h"
#include "payment/AudioReaderSDK/tests/BarcodeRecorder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace payment::test {
namespace {

using platform::Bytes;
using platform::bytesOf;

// Hears codes as text only, in both reporting forms.
struct TextListener : AudioSmartCardReaderDelegate {
    void barcodeData(const std::string& code, int type) override {
        texts.push_back(code);
        types.push_back(type);
    }
    void barcodeDataIsotype(const std::string& code,
                            const std::optional<std::string>& isoType) override {
        texts.push_back(code);
        isoTypes.push_back(isoType);
    }
    std::vector<std::string> texts;
    std::vector<int> types;
    std::vector<std::optional<std::string>> isoTypes;
};

// Answers to both forms; only the bytes form may be called.
struct BothListener : BarcodeRecorder {
    void barcodeData(const std::string&, int) override { ++textCalls; }
    int textCalls = 0;
};

// Throws from the bytes form, to show what a failing delegate does to those after it in the list.
struct ThrowingListener : AudioSmartCardReaderDelegate {
    void barcodeNSData(const Bytes&, int) override { throw std::runtime_error("listener"); }
};

TEST(ASCBarcodeNotifyTest, RepliesGiveTheirTypeAndCode) {
    // A reply starts either with a three-byte identifier opened by 0x5D, the character ], or with
    // a single type byte. A 13-digit EAN code with a leading zero is UPC-A: the zero is dropped
    // and the type is 1. In type mode 1 the byte 0x54 is the Opticon character T, type 7; in mode
    // 0 it is the plain number 84. The type byte is signed, so 0xF0 gives 240 - 256 = -16. An
    // unknown identifier still reports its code, with type -1.
    const struct {
        const char* what;
        Bytes reply;
        int typeMode;
        int type;
        std::string code;
    } cases[] = {
        {"UPC-A padded to 13 digits", barcodeReply({0x5D, 0x45, 0x30}, "0123456789012"), 0, 1,
         "123456789012"},
        {"EAN-13", barcodeReply({0x5D, 0x45, 0x30}, "4006381333931"), 0, 14, "4006381333931"},
        {"QR code", barcodeReply({0x5D, 0x51, 0x31}, "HELLO"), 0, 32, "HELLO"},
        {"identifier without a type", barcodeReply({0x5D, 0x4C, 0x31}, "PDF"), 0, -1, "PDF"},
        {"type byte", barcodeReply({0x0E}, "4006381333931"), 0, 14, "4006381333931"},
        {"type byte 1, padded", barcodeReply({0x01}, "0123456789012"), 0, 1, "123456789012"},
        {"Opticon character", barcodeReply({0x54}, "CODE128"), 1, 7, "CODE128"},
        {"character as a normal type", barcodeReply({0x54}, "CODE128"), 0, 84, "CODE128"},
        {"negative type byte", barcodeReply({0xF0}, "X"), 1, -16, "X"},
        {"type byte alone", {0x0E}, 0, 14, ""},
    };
    for (const auto& c : cases) {
        auto listener = std::make_shared<BarcodeRecorder>();
        PREFIX_notifyBarcode({listener}, c.reply, c.typeMode, 1);
        ASSERT_EQ(listener->codes.size(), 1u) << c.what;
        EXPECT_EQ(listener->types[0], c.type) << c.what;
        EXPECT_EQ(listener->codes[0], bytesOf(c.code)) << c.what;
    }
}

TEST(ASCBarcodeNotifyTest, RepliesTooShortForTheirFormAndTypeModeMinusOneReportNothing) {
    const struct {
        Bytes reply;
        // The third reply has two of the three identifier bytes. The last one is well formed, so
        // there the type mode alone keeps it silent.
        int typeMode;
    } cases[] = {{{}, 0}, {{0x5D}, 0}, {{0x5D, 0x45}, 2}, {barcodeReply({0x0E}, "123"), -1}};
    for (const auto& c : cases) {
        // This listener records the text and the ISO type form alike, so a report in type mode 2
        // would be noticed too.
        auto listener = std::make_shared<TextListener>();
        PREFIX_notifyBarcode({listener}, c.reply, c.typeMode, 1);
        EXPECT_TRUE(listener->texts.empty()) << c.reply.size();
    }
}

TEST(ASCBarcodeNotifyTest, EachDelegateGetsItsOneFormAndAThrowingOneIsPassedOver) {
    auto bytes = std::make_shared<BarcodeRecorder>();
    auto text = std::make_shared<TextListener>();
    auto both = std::make_shared<BothListener>();
    auto throwing = std::make_shared<ThrowingListener>();
    // The throwing delegate and the null one stand before others, so the checks below also prove
    // that the list is walked to its end.
    PREFIX_notifyBarcode({throwing, bytes, nullptr, text, both},
                         barcodeReply({0x0E}, "40063813\xC3\xA9"), 0, 1);
    ASSERT_EQ(bytes->codes.size(), 1u);
    EXPECT_EQ(bytes->codes[0], bytesOf("40063813\xC3\xA9"));
    ASSERT_EQ(text->texts.size(), 1u);
    // The two bytes C3 A9 are one character in UTF-8 but become two question marks: replacement
    // goes byte by byte.
    EXPECT_EQ(text->texts[0], "40063813??") << "bytes outside ASCII";
    EXPECT_EQ(text->types[0], 14);
    EXPECT_EQ(both->codes.size(), 1u);
    EXPECT_EQ(both->textCalls, 0);
}

TEST(ASCBarcodeNotifyTest, IsoTypeModeReportsTheIdentifier) {
    auto text = std::make_shared<TextListener>();
    PREFIX_notifyBarcode({text}, barcodeReply({0x5D, 0x45, 0x30}, "0123456789012"), 2, 1);
    PREFIX_notifyBarcode({text}, barcodeReply({0x0E}, "4006381333931"), 2, 1);
    ASSERT_EQ(text->texts.size(), 2u);
    EXPECT_EQ(text->texts[0], "123456789012");
    EXPECT_EQ(text->isoTypes[0], "]E0");
    EXPECT_EQ(text->texts[1], "4006381333931");
    // A reply with a type byte has no identifier to pass on, so the listener gets an empty
    // optional.
    EXPECT_EQ(text->isoTypes[1], std::nullopt);
}

// The process's filter is used by this test alone; it is never cleared, so a repeated run of
// the test scans a code of its own.
TEST(ASCBarcodeNotifyTest, ScanModeFourReportsACodeOnce) {
    static int run = 0;
    auto listener = std::make_shared<BarcodeRecorder>();
    const Bytes scan = barcodeReply({0x0E}, "40063813339" + std::to_string(run++));
    PREFIX_notifyBarcode({listener}, scan, 0, 4);
    PREFIX_notifyBarcode({listener}, scan, 0, 4);
    PREFIX_notifyBarcode({listener}, scan, 0, 1);
    // The first scan is reported, its repeat in mode 4 is held back, and the same code in mode 1
    // gets through: two reports.
    EXPECT_EQ(listener->codes.size(), 2u) << "only scan mode 4 filters";
}

TEST(ASCBarcodeDuplicateFilterTest, HoldsTheFirst49CodesAndComparesLaterOnesWithThem) {
    ASCBarcodeDuplicateFilter filter;
    for (int i = 0; i < 49; ++i) {
        // Asking also stores: a code not seen before is added while there is room, so this loop
        // fills the filter.
        EXPECT_FALSE(filter.isDuplicate(bytesOf("code " + std::to_string(i))));
    }
    EXPECT_TRUE(filter.isDuplicate(bytesOf("code 0")));
    EXPECT_TRUE(filter.isDuplicate(bytesOf("code 48")));
    EXPECT_FALSE(filter.isDuplicate(bytesOf("code 49")));
    EXPECT_FALSE(filter.isDuplicate(bytesOf("code 49"))) << "a full filter adds nothing";
    EXPECT_FALSE(filter.isDuplicate({})) << "the empty code is a code too";
}

} // namespace
} // namespace payment::test
