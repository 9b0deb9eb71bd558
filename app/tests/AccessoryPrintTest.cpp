/*
 * Sends the same picture from the till page to a simulated network printer and then to a simulated
 * Bluetooth accessory, and compares the two. Both must receive the same job bytes and draw the
 * same receipt, so a difference points to the transport and not to the picture.
 */
#include "app/tests/ByteSearch.h"
#include "app/tests/PrintRoad.h"
#include "app/tests/PrintTestImages.h"
#include "platform/accessory/AccessoryManager.h"
#include "platform/accessory/SimulatedAccessoryBackend.h"
#include "printer-port/AccessoryPrinters.h"
#include "tools/printer-sim/AccessoryPrinter.h"

using platform::Bytes;
using printersim::Emulation;

namespace {

using printtest::contains;

bool samePicture(const printersim::ReceiptImage& a, const printersim::ReceiptImage& b) {
    // Sizes are compared first, which keeps the loops below inside both pictures.
    if (a.width() != b.width() || a.height() != b.height()) {
        return false;
    }
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.isBlack(x, y) != b.isBlack(x, y)) {
                return false;
            }
        }
    }
    return true;
}

// Adds nothing to the base; it gives these tests a suite name of their own.
class AccessoryPrint : public printtest::PrintRoad {};

} // namespace

// The page's print reaches a Bluetooth printer with the same job bytes as a network printer,
// and the printer draws the same receipt.
TEST_F(AccessoryPrint, APageJobArrivesOverBluetoothAsOverTcp) {
    choosePrinter(startPrinter(Emulation::Onyx), "", "POP10 (STR-001)", 1);
    post("iOsmPopImagePrint", printtest::blackPngDataURL(192, 100));
    waitForPrinterJobs();

    auto backend = std::make_shared<platform::accessory::SimulatedAccessoryBackend>();
    // Set before the port name is chosen, so that "BT:printer1" can be found among the
    // accessories.
    platform::accessory::AccessoryManager::shared().setBackends({backend});
    printersim::AccessoryPrinter bluetooth(
        backend,
        {"printer1", "onyx", "SM-L200", "0012F3AABBCC", {printerport::printerAccessoryProtocol}});
    ASSERT_TRUE(bluetooth.started());
    choosePrinter("BT:printer1", "", "POP10 (STR-001)", 1);
    post("iOsmPopImagePrint", printtest::blackPngDataURL(192, 100));
    waitForPrinterJobs();

    // The picture of 192 by 100 prints doubled, as 384 by 200 dots.
    Bytes job = printtest::onyxBlackJob(384, 200);
    // Looks for the job inside the stream, since other bytes may surround it.
    EXPECT_TRUE(contains(printer->received(), job));
    EXPECT_TRUE(contains(bluetooth.printer().received(), job))
        << platform::hexString(bluetooth.printer().received()).substr(0, 400);
    EXPECT_EQ(bluetooth.printer().counters().checkedBlocks, 1);
    EXPECT_TRUE(samePicture(bluetooth.printer().receipt(), printer->receipt()));
    EXPECT_EQ(bluetooth.printer().receipt().height(), 200);
    EXPECT_FALSE(visibleAlert()) << "success stays quiet";
}
