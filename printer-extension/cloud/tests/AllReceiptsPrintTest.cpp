#include "printer-extension/PortavoExt.h"
#include "printer-extension/cloud/SMCSAllReceipts.h"
#include "printer-extension/cloud/tests/CloudFixture.h"
#include "printer-extension/graphics/tests/RasterDecoder.h"

#include <ZXing/ReadBarcode.h>
#include <ZXing/TextUtfEncoding.h>

namespace {

const std::string address = "https://receipts.cloud.test?content=QUJDREVGR0hJSktMTU5PUA%3D%3D";

platform::Bytes unitFeed(int64_t emulation, int64_t units) {
    auto builder = PortavoExt::createCommandBuilder(PortavoExtEmulation(emulation));
    builder->appendUnitFeed(units);
    return builder->commands();
}

std::string readQrCode(const rasterdecoder::Picture& picture) {
    int width = int(picture.width()) + 16;
    int height = int(picture.rows.size()) + 16;
    std::vector<uint8_t> grey(size_t(width) * size_t(height), 255);
    for (int y = 0; y < int(picture.rows.size()); ++y) {
        for (int x = 0; x < int(picture.width()); ++x) {
            if (picture.black(x, y)) {
                grey[size_t(y + 8) * size_t(width) + size_t(x + 8)] = 0;
            }
        }
    }
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    auto result = ZXing::ReadBarcode({grey.data(), width, height, ZXing::ImageFormat::Lum}, hints);
    return result.isValid() ? ZXing::TextUtfEncoding::ToUtf8(result.text()) : "";
}

} // namespace

using AllReceiptsPrintTest = CloudFixture;

TEST_F(AllReceiptsPrintTest, NothingIsPrintedWithBothFlagsOff) {
    for (int64_t emulation = 1; emulation <= 7; ++emulation) {
        EXPECT_TRUE(SMCSAllReceipts::generateAllReceipts(address, emulation, false, false).empty());
    }
}

TEST_F(AllReceiptsPrintTest, TheInformationImageAloneSitsBetweenTwoFeeds) {
    auto feed = unitFeed(PortavoExtEmulationOnyxPRNT, 32);
    auto commands = SMCSAllReceipts::generateAllReceipts(address, 1, true, false);
    ASSERT_GT(commands.size(), 2 * feed.size());
    EXPECT_TRUE(std::equal(feed.begin(), feed.end(), commands.begin()));
    EXPECT_TRUE(std::equal(feed.rbegin(), feed.rend(), commands.rbegin()));
    auto withoutImage = feed;
    EXPECT_NE(commands, withoutImage);
}

TEST_F(AllReceiptsPrintTest, ARasterOnlyPrinterGetsAQrCodeThatReadsBackAsTheAddress) {
    registerDevice();
    auto commands = SMCSAllReceipts::generateAllReceipts(address, 3, false, true, 576);
    auto picture = rasterdecoder::decode(commands, rasterdecoder::Form::OnyxGraphic);
    ASSERT_TRUE(picture.ok) << picture.error;
    EXPECT_EQ(readQrCode(picture), address);
}

TEST_F(AllReceiptsPrintTest, APrinterWithQrCommandsGetsTheAddressInTheCommand) {
    auto commands = SMCSAllReceipts::generateAllReceipts(address, 1, false, true);
    std::string text(commands.begin(), commands.end());
    EXPECT_NE(text.find(address), std::string::npos);
}
