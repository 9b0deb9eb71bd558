/*
 * Checks the bytes that generateAllReceipts returns for its two flags, the first asking for an
 * information image and the second for a QR code of the address. The emulation number decides
 * whether the code is drawn as dots or sent as a printer command holding the address. Drawn codes
 * are turned back into dots and read with ZXing, once straight from the commands and once from the
 * receipt of a simulated printer.
 */
#include "printer-extension/PortavoExt.h"
#include "printer-extension/cloud/SMCSAllReceipts.h"
#include "printer-extension/cloud/tests/CloudFixture.h"
#include "printer-extension/graphics/tests/RasterDecoder.h"
#include "printer-port/SMPort.h"
#include "printer-port/tests/SimulatedPrinter.h"

#include <ZXing/ReadBarcode.h>
#include <ZXing/TextUtfEncoding.h>

namespace {

// The percent escapes belong to the expected text: the QR code has to give them back as they
// stand, not decoded.
const std::string address = "https://receipts.cloud.test?content=QUJDREVGR0hJSktMTU5PUA%3D%3D";

platform::Bytes unitFeed(int64_t emulation, int64_t units) {
    auto builder = PortavoExt::createCommandBuilder(PortavoExtEmulation(emulation));
    builder->appendUnitFeed(units);
    return builder->commands();
}

// Reads the QR code among the dots of a printed picture, given its size and its black dots.
template <typename Picture>
std::string readQrCode(const Picture& picture, int pictureWidth, int pictureHeight) {
    // Eight white dots are added on each side, 16 per dimension, because a reader needs a light
    // margin around a QR code and the picture may end right at it.
    int width = pictureWidth + 16;
    int height = pictureHeight + 16;
    std::vector<uint8_t> grey(size_t(width) * size_t(height), 255);
    for (int y = 0; y < pictureHeight; ++y) {
        for (int x = 0; x < pictureWidth; ++x) {
            if (picture(x, y)) {
                // One byte stands for one dot, row after row, so the picture's dot (0, 0) lands at
                // 8 * width + 8.
                grey[size_t(y + 8) * size_t(width) + size_t(x + 8)] = 0;
            }
        }
    }
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    auto result = ZXing::ReadBarcode({grey.data(), width, height, ZXing::ImageFormat::Lum}, hints);
    // A picture without a readable code gives an empty string, so the caller's comparison with the
    // address fails instead of the helper.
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
    // Being longer than two feeds proves that something lies between them, and it keeps the two
    // comparisons below inside the commands and apart from each other.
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
    EXPECT_EQ(readQrCode([&](int x, int y) { return picture.black(x, y); }, int(picture.width()),
                         int(picture.rows.size())),
              address);

    // The same commands printed on a simulated raster-only printer over TCP, inside a document
    // as a caller puts them.
    auto document = PortavoExt::createCommandBuilder(PortavoExtEmulationOnyxGraphic);
    document->beginDocument();
    document->appendRawData(commands);
    document->endDocument();
    commands = document->commands();
    auto sim = startSimulatedPrinter();
    ASSERT_TRUE(sim);
    auto port = printerport::SMPort::getPort(sim->portName(), "9100", 10000);
    ASSERT_TRUE(port);
    // writePort may take fewer bytes than it is offered, so each round goes on from the first
    // unsent byte. A round that takes none fails the test, as the loop would otherwise never end.
    for (uint32_t sent = 0; sent < commands.size();) {
        uint32_t n = port->writePort(commands, sent, uint32_t(commands.size() - sent), nullptr);
        ASSERT_GT(n, 0u);
        sent += n;
    }
    // The last write can return before the printer has read everything from the connection, so the
    // receipt is read only after all the bytes were counted.
    ASSERT_TRUE(sim->waitUntil([&](auto& c) { return c.dataBytes >= commands.size(); },
                               std::chrono::seconds(10)));
    auto receipt = sim->receipt();
    EXPECT_EQ(readQrCode([&](int x, int y) { return receipt.isBlack(x, y); }, receipt.width(),
                         receipt.height()),
              address);
    printerport::SMPort::releasePort(port);
}

TEST_F(AllReceiptsPrintTest, APrinterWithQrCommandsGetsTheAddressInTheCommand) {
    auto commands = SMCSAllReceipts::generateAllReceipts(address, 1, false, true);
    std::string text(commands.begin(), commands.end());
    EXPECT_NE(text.find(address), std::string::npos);
}
