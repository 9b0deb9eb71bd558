/*
 * Runs the kit over simulated Bluetooth LE, from scan and connection to the exact bytes that
 * arrive at the printer's write characteristic. Tests connect through the fixture, call the SDK,
 * and run the loop before they look at the writes, because printing is queued. Expected values are
 * hex strings, one for each write, so both the content and the division into writes are checked.
 * The later tests cover lost links, power changes, deliberate disconnection and images that cannot
 * be printed.
 */
#include "app/escpos-printer/tests/KitFixture.h"

#include <cairo.h>

using platform::hexString;

namespace {

// An image of the size with one colour everywhere (alpha 0 makes it transparent).
ImageHelper::Image filledImage(int w, int h, double grey, double alpha = 1.0) {
    // The image handle owns the surface and destroys it with its last reference.
    ImageHelper::Image image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h),
                             cairo_surface_destroy);
    cairo_t* cr = cairo_create(image.get());
    // SOURCE stores colour and alpha as given instead of blending them with what the surface
    // holds.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, grey, grey, grey, alpha);
    cairo_paint(cr);
    cairo_destroy(cr);
    return image;
}

std::string rowOf(int bytes, const char* fill) {
    // Builds the raster command for a single row: the width in bytes as low and high byte, then
    // the height 1 as 01 00. The high width byte is fixed at 00, so bytes must stay below 256. For
    // 48 bytes the width reads 30 00, which is 48 * 8 = 384 dots.
    std::string row = "1D 76 30 00 " + hexString({static_cast<uint8_t>(bytes)}) + " 00 01 00";
    for (int i = 0; i < bytes; ++i) {
        row += std::string(" ") + fill;
    }
    return row;
}

using PrinterKitBluetooth = KitFixture;

TEST_F(PrinterKitBluetooth, AScanReportsEachPrinterOnceAndANewScanAgain) {
    auto a = addPrinter("A-ID", "A");
    auto b = addPrinter("B-ID", "B");
    auto other = radio->addPeripheral("X-ID", "Heart rate");
    // Does not advertise the printer service 18F0, so the scan must leave it out.
    other->setAdvertisedServices({"180D"});
    std::vector<std::string> names;
    sdk->scanPrintersWithCompletion(
        [&](const std::shared_ptr<Printer>& p) { names.push_back(*p->name()); });
    // Three rounds of advertisements; each printer may still be reported only once.
    for (int i = 0; i < 3; ++i) {
        a->advertise();
        other->advertise();
        b->advertise();
    }
    loop.runPending();
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B"}));

    // A new scan forgets which printers the previous one reported, so B is heard again.
    sdk->scanPrintersWithCompletion(
        [&](const std::shared_ptr<Printer>& p) { names.push_back(*p->name()); });
    b->advertise();
    loop.runPending();
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "B"}));
}

TEST_F(PrinterKitBluetooth, ConnectBTWritesTextToTheWriteCharacteristic) {
    auto a = addPrinter("A-ID", "A");
    auto printer = connectPrinter(*a);
    ASSERT_TRUE(printer);
    EXPECT_EQ(manager->connectedPeripheral(), printer->peripheral());
    EXPECT_EQ(manager->characterWrite()->uuid, "2AF1");
    EXPECT_EQ(manager->characterNotification()->uuid, "2AF0");
    EXPECT_EQ(posted, std::vector<std::string>{PrinterManager::kPrinterConnectedNotification});

    sdk->printText("hello");
    loop.runPending();
    // The text, its line feed and the paper feed (28 hex is 40 units) go out as three separate
    // writes.
    EXPECT_EQ(hexWrites(*a), (std::vector<std::string>{"68 65 6C 6C 6F", "0A", "1B 4A 28"}));
}

TEST_F(PrinterKitBluetooth, ControlRequestsAndTheTestPageGoOutAsTheirBytes) {
    auto a = addPrinter("A-ID", "A");
    connectPrinter(*a);
    // The single digit at the end makes no whole byte and is dropped: only 1B 40 is sent.
    sdk->sendHex("1b 40 0");
    sdk->cutPaper();
    sdk->beep();
    sdk->openCasher();
    sdk->selfTest();
    // The multiple 2 lands in both halves of the size byte, for width and height, giving 22 hex.
    sdk->setFontSizeMultiple(2);
    // Gives three writes: the bar code command, in which 05 counts the digits that follow, then a
    // line feed and the paper feed.
    sdk->printCodeBar("12345", 8);
    // Set before the test page, whose greeting depends on it.
    sdk->setPreferredLanguage("zh-hans-cn");
    sdk->printTestPaper();
    loop.runPending();
    auto writes = hexWrites(*a);
    // Stops the test here on a short list, since the checks below index into it.
    ASSERT_EQ(writes.size(), 15u);
    EXPECT_EQ(std::vector<std::string>(writes.begin(), writes.begin() + 10),
              (std::vector<std::string>{"1B 40", "1D 56 42 5A", "1B 42 03 03", "1B 70 00 40 50",
                                        "1F 11 04", "1D 21 22", "1D 6B 49 05 31 32 33 34 35", "0A",
                                        "1B 4A 28", "1B 21 10"}));
    EXPECT_EQ(writes[10], "B9 A7 CF B2 C4 FA A3 A1 0A 0A") << "the Chinese greeting";
    EXPECT_EQ(writes[11], "1B 21 00");
}

TEST_F(PrinterKitBluetooth, ImagesPrintAsRasterRowsOfTheirWidth) {
    auto a = addPrinter("A-ID", "A");
    connectPrinter(*a);
    // 384 dots is already the print width, so the image is not scaled and each of its two rows
    // becomes a command of its own.
    sdk->printImage(filledImage(384, 2, 0.0));
    loop.runPending();
    EXPECT_EQ(hexWrites(*a),
              (std::vector<std::string>{"0A", rowOf(48, "FF"), rowOf(48, "FF"), "0A", "1B 4A 28"}));
}

TEST_F(PrinterKitBluetooth, TextImagesPrintAsRowsOfThePrintWidthThenALineFeed) {
    auto a = addPrinter("A-ID", "A");
    connectPrinter(*a);
    sdk->printTextImage("Total 12.50");
    loop.runPending();
    auto writes = hexWrites(*a);
    ASSERT_GT(writes.size(), 5u);
    EXPECT_EQ(writes[0], "0A");
    // The first 8 bytes as hex text: 8 * 2 digits and 7 spaces make 23 characters. The width 30
    // hex is 48 bytes.
    EXPECT_EQ(writes[1].substr(0, 23), "1D 76 30 00 30 00 01 00");
    // The first 0A and the paper feed close the image; the last 0A is the extra line feed of a
    // text image.
    EXPECT_EQ(std::vector<std::string>(writes.end() - 3, writes.end()),
              (std::vector<std::string>{"0A", "1B 4A 28", "0A"}));
}

TEST_F(PrinterKitBluetooth, AWidthThatIsNoMultipleOfEightDropsTheLastColumns) {
    auto a = addPrinter("A-ID", "A");
    connectPrinter(*a);
    // White but for columns 384 to 389, which are painted black. 390 / 8 gives 48 whole bytes, or
    // 384 dots, so just the black columns are cut off and the row prints as zeros.
    auto image = filledImage(390, 1, 1.0);
    cairo_t* cr = cairo_create(image.get());
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_rectangle(cr, 384, 0, 6, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
    // Matches the image's width, so that scaling does not blur the black columns into the others.
    sdk->setPrintWidth(390);
    sdk->printImage(image);
    loop.runPending();
    ASSERT_EQ(a->writes("2AF1").size(), 4u);
    EXPECT_EQ(hexWrites(*a)[1], rowOf(48, "00"));
}

TEST_F(PrinterKitBluetooth, TransparentPixelsPrintWhiteAndRedAbove200Too) {
    auto a = addPrinter("A-ID", "A");
    connectPrinter(*a);
    // Transparent black: its colour is 0, so it would print black if alpha were ignored.
    sdk->printImage(filledImage(384, 1, 0.0, 0.0));
    sdk->printImage(filledImage(384, 1, 200.0 / 255));
    sdk->printImage(filledImage(384, 1, 201.0 / 255));
    loop.runPending();
    auto writes = hexWrites(*a);
    // Each image takes four writes (line feed, row, line feed, paper feed), which puts the rows at
    // 1, 5 and 9.
    ASSERT_EQ(writes.size(), 12u);
    EXPECT_EQ(writes[1], rowOf(48, "00")) << "transparent";
    EXPECT_EQ(writes[5], rowOf(48, "FF")) << "red 200";
    EXPECT_EQ(writes[9], rowOf(48, "00")) << "red 201";
}

TEST_F(PrinterKitBluetooth, WritesLargerThanTheLinkPayloadAreSplitToIt) {
    auto a = addPrinter("A-ID", "A", 20);
    connectPrinter(*a);
    sdk->printImage(filledImage(384, 1, 0.0));
    loop.runPending();
    std::vector<size_t> sizes;
    for (const auto& w : a->writes("2AF1")) {
        sizes.push_back(w.size());
    }
    // The row command has 8 + 48 = 56 bytes and splits into 20, 20 and 16. The short commands
    // around it are not merged into those pieces.
    EXPECT_EQ(sizes, (std::vector<size_t>{1, 20, 20, 16, 1, 3}));
    EXPECT_EQ(hexString(a->received("2AF1")), "0A " + rowOf(48, "FF") + " 0A 1B 4A 28");
}

TEST_F(PrinterKitBluetooth, APrinterWithoutTheServiceNeverCompletesItsConnection) {
    auto odd = radio->addPeripheral("O-ID", "Odd");
    // The scan finds it by the 18F0 it advertises, but the connected device offers only 1234. The
    // matching characteristic 2AF1 does not help, because it sits in the wrong service.
    odd->addService("1234", {{"2AF1", platform::bluetooth::Write}});
    odd->setAdvertisedServices({"18F0"});
    auto printer = connectPrinter(*odd);
    ASSERT_TRUE(printer);
    EXPECT_EQ(manager->connectedPeripheral(), nullptr);
    sdk->printText("lost");
    // The message is there without running the loop: the missing connection is noticed during the
    // call itself.
    EXPECT_TRUE(consoleHas("text not printed: no printer is connected"));
    EXPECT_TRUE(odd->writes("2AF1").empty());
}

TEST_F(PrinterKitBluetooth, ADroppedPrinterIsReconnectedAndPrintsMeanwhileFailVisibly) {
    auto a = addPrinter("A-ID", "A");
    connectPrinter(*a);
    // Drops the notification of the first connection, so that only what follows is compared.
    posted.clear();
    a->setInRange(false);
    loop.runPending();
    EXPECT_EQ(posted, std::vector<std::string>{PrinterManager::kPrinterDisconnectedNotification});
    EXPECT_FALSE(manager->isConnected());
    sdk->printText("lost");
    loop.runPending();
    EXPECT_TRUE(consoleHas("text not printed: no printer is connected"));
    EXPECT_TRUE(a->writes("2AF1").empty());

    a->setInRange(true);
    loop.runPending();
    // The first connection plus the automatic one; the test asks for no second connection itself.
    EXPECT_EQ(a->connectionCount(), 2);
    EXPECT_TRUE(manager->isConnected());
    sdk->printText("back");
    loop.runPending();
    // The first write is "back": the text printed while the link was down was not kept for later.
    EXPECT_EQ(hexWrites(*a).front(), "62 61 63 6B");
}

TEST_F(PrinterKitBluetooth, PowerOffAndOnReconnectsThePrinter) {
    auto a = addPrinter("A-ID", "A");
    connectPrinter(*a);
    posted.clear();
    radio->setPowered(false);
    loop.runPending();
    EXPECT_EQ(posted, std::vector<std::string>{PrinterManager::kPrinterDisconnectedNotification});
    EXPECT_FALSE(manager->isConnected());

    radio->setPowered(true);
    loop.runPending();
    EXPECT_EQ(a->connectionCount(), 2);
    EXPECT_TRUE(manager->isConnected());
    // Reconnecting counts as complete only when the connected notification follows the
    // disconnected one.
    EXPECT_EQ(posted.back(), PrinterManager::kPrinterConnectedNotification);
    sdk->printText("on");
    loop.runPending();
    EXPECT_EQ(hexWrites(*a).front(), "6F 6E");
}

TEST_F(PrinterKitBluetooth, DisconnectClosesTheLinkWithoutReconnecting) {
    auto a = addPrinter("A-ID", "A");
    connectPrinter(*a);
    posted.clear();
    sdk->disconnect();
    loop.runPending();
    EXPECT_EQ(manager->connectedPeripheral(), nullptr);
    // Still the first connection: after a deliberate disconnect the kit does not dial again,
    // although the printer is in range.
    EXPECT_EQ(a->connectionCount(), 1);
    EXPECT_EQ(posted.back(), PrinterManager::kPrinterDisconnectedNotification);
}

TEST_F(PrinterKitBluetooth, AnImageTooTallToScalePrintsNothing) {
    auto a = addPrinter("A-ID", "A");
    connectPrinter(*a);
    // Scaling 1 dot to 384 would make the height 30000 * 384 = 11,520,000 rows, far above the
    // 32767 that a cairo image surface allows.
    sdk->printImage(filledImage(1, 30000, 0.0));
    loop.runPending();
    // Not even the opening line feed goes out, so the scaling is settled before the first write.
    EXPECT_TRUE(a->writes("2AF1").empty());
    EXPECT_TRUE(consoleHas("cannot be scaled to the print width"));
}

TEST_F(PrinterKitBluetooth, WithNoLinkAtAllPrintsSaySoAndDisconnectPostsNothing) {
    sdk->disconnect();
    loop.runPending();
    EXPECT_TRUE(posted.empty());
    sdk->printImage(filledImage(8, 8, 0.0));
    EXPECT_TRUE(consoleHas("image not printed: no printer is connected"));
}

} // namespace
