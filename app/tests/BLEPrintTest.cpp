/*
 * Prints the same black page twice, first over the printer the fixture starts and then over
 * simulated Bluetooth LE, and checks that the second printer received the same raster job. The
 * Bluetooth stream must also carry the job between fixed opening and closing commands.
 */
#include "app/tests/ByteSearch.h"
#include "app/tests/PrintRoad.h"
#include "app/tests/PrintTestImages.h"
#include "platform/bluetooth/SimulatedRadio.h"
#include "platform/foundation/Bytes.h"
#include "tools/printer-sim/BlePrinterSim.h"

using platform::Bytes;
using platform::bytesFromHex;

namespace {

using printtest::contains;

// The print road to a portable printer on Bluetooth LE, in the simulated air.
class BLEPrint : public printtest::PrintRoad {
protected:
    std::shared_ptr<platform::bluetooth::SimulatedRadio> radio =
        platform::bluetooth::SimulatedRadio::create();
};

TEST_F(BLEPrint, APagePrintReachesTheBLEPrinterByteForByteAsOverTcp) {
    choosePrinter(startPrinter(printersim::Emulation::Onyx), "", "SM-L200", 1);
    post("iOsmPopImagePrint", printtest::blackPngDataURL(192, 100));
    waitForPrinterJobs();
    // Taken before the second printer is chosen, so these bytes belong to the first print alone.
    Bytes overTcp = printer->received();

    radio->useForNewCentrals();
    printersim::BlePrinterSim ble(*radio);
    choosePrinter("BLE:SM-L200-0203", "Portable", "SM-L200", 1);
    post("iOsmPopImagePrint", printtest::blackPngDataURL(192, 100));
    waitForPrinterJobs();

    // The 192 by 100 image is expected at twice its size each way, 384 by 200 dots.
    Bytes job = printtest::onyxBlackJob(384, 200);
    ASSERT_TRUE(contains(overTcp, job));
    Bytes begin = bytesFromHex("1B 2A 72 42 1B 1D 03 04 00 00 1B 1E 61 01 1B 1D 03 02 00 00 "
                               "1B 1D 03 03 00 00 1B 06 01");
    Bytes end = bytesFromHex("1B 1D 03 01 00 00 1B 1D 03 04 00 00");
    // Joined into one run, so the search fails if a byte comes between commands and job.
    Bytes expected = begin;
    expected.insert(expected.end(), job.begin(), job.end());
    expected.insert(expected.end(), end.begin(), end.end());
    EXPECT_TRUE(contains(ble.received(), expected))
        << platform::hexString(ble.received()).substr(0, 300);
    EXPECT_EQ(ble.receipt().width(), 384);
    EXPECT_EQ(ble.receipt().height(), 200);
    EXPECT_FALSE(visibleAlert()) << "success stays quiet";
}

} // namespace
