/*
 * Checks the barcode decoder against pictures generated in memory, so no image files are needed.
 * The parameterised tests show that each scanner type is read from grey and from RGB frames; the
 * others show when the result must be empty: no code, a code of another kind, or a frame whose
 * buffer is too short for its sizes.
 */
#include "platform/camera/BarcodeDecoder.h"
#include "platform/camera/tests/BarcodeImages.h"

#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

namespace platform {
namespace {

using testing::barcodeFrame;
using Type = CodeType;
using ZXing::BarcodeFormat;

const std::vector<Type> scannerTypes = {Type::EAN8, Type::EAN13, Type::PDF417};

struct ReadCase {
    BarcodeFormat format;
    std::string text;
    Type expected;
};

// Both tests below run once for each ReadCase, six runs in all.
class BarcodeDecoderReads : public ::testing::TestWithParam<ReadCase> {};

TEST_P(BarcodeDecoderReads, ReportsTypeAndText) {
    const auto& c = GetParam();
    auto frame = barcodeFrame(c.format, c.text);
    auto found = BarcodeDecoder(scannerTypes).decode(frame);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], (MetadataObject{c.expected, c.text}));
}

TEST_P(BarcodeDecoderReads, ReadsRgbFramesWithPaddedRows) {
    const auto& c = GetParam();
    // The stride becomes width * 3 + 7, so a decoder that took the rows as tightly packed would
    // drift seven bytes further off with every row.
    auto frame = testing::toPaddedRgb(barcodeFrame(c.format, c.text), 7);
    auto found = BarcodeDecoder(scannerTypes).decode(frame);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], (MetadataObject{c.expected, c.text}));
}

INSTANTIATE_TEST_SUITE_P(
    Symbologies, BarcodeDecoderReads,
    ::testing::Values(ReadCase{BarcodeFormat::EAN13, "4006381333931", Type::EAN13},
                      ReadCase{BarcodeFormat::EAN8, "96385074", Type::EAN8},
                      ReadCase{BarcodeFormat::PDF417, "Table 12, receipt 0042", Type::PDF417}));

TEST(BarcodeDecoder, FrameWithNothingInItGivesNoRead) {
    EXPECT_TRUE(BarcodeDecoder(scannerTypes).decode(testing::blankFrame()).empty());
}

TEST(BarcodeDecoder, IgnoresCodesOfKindsNotAskedFor) {
    auto qr = barcodeFrame(BarcodeFormat::QRCode, "https://example.org/menu", 300, 300);
    ZXing::ImageView view(qr.pixels.data(), qr.width, qr.height, ZXing::ImageFormat::Lum);
    // Without this check the empty result below could also come from a picture that nobody can
    // read.
    ASSERT_TRUE(ZXing::ReadBarcode(view).isValid()) << "the picture must hold a readable code";
    EXPECT_TRUE(BarcodeDecoder(scannerTypes).decode(qr).empty());

    auto ean8 = barcodeFrame(BarcodeFormat::EAN8, "96385074");
    EXPECT_TRUE(BarcodeDecoder({Type::EAN13}).decode(ean8).empty());
    // An empty list asks for no kinds, so even a readable code must not be reported.
    EXPECT_TRUE(BarcodeDecoder({}).decode(ean8).empty());
}

TEST(BarcodeDecoder, FrameShorterThanItsSizesIsRejectedNotRead) {
    auto frame = barcodeFrame(BarcodeFormat::EAN13, "4006381333931");
    // Width, height and stride still promise the full picture, so reading by them would run past
    // the end of the buffer.
    frame.pixels.resize(frame.pixels.size() / 2);
    EXPECT_TRUE(BarcodeDecoder(scannerTypes).decode(frame).empty());

    // A stride below the width breaks another condition of isWellFormed(): rows would overlap.
    frame.stride = frame.width - 1;
    EXPECT_TRUE(BarcodeDecoder(scannerTypes).decode(frame).empty());
}

TEST(CodeType, KeepsTheSymbologyNames) {
    EXPECT_EQ(codeTypeName(Type::EAN8), "EAN-8");
    EXPECT_EQ(codeTypeName(Type::EAN13), "EAN-13");
    EXPECT_EQ(codeTypeName(Type::PDF417), "PDF417");
}

} // namespace
} // namespace platform
