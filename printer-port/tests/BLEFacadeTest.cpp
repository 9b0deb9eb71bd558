/*
 * Drives the "BLE:" route of SMPort from opening to release against a simulated printer on a
 * simulated radio. The tests cover which settings choose the route, a whole checked job, partial
 * reads, a connection lost in mid-job and the search.
 */
#include "printer-port/BLEAdvertisement.h"
#include "printer-port/SMPort.h"
#include "tools/printer-sim/BlePrinterSim.h"

#include <gtest/gtest.h>

using namespace printerport;
using platform::Bytes;
using platform::bytesFromHex;

namespace {

// The facade's "BLE:" route to a simulated printer; the ports' pauses run on a virtual clock.
class BLEFacade : public ::testing::Test {
protected:
    std::shared_ptr<platform::bluetooth::SimulatedRadio> radio =
        platform::bluetooth::SimulatedRadio::create();
    std::shared_ptr<platform::VirtualClock> clock = std::make_shared<platform::VirtualClock>();
    std::unique_ptr<printersim::BlePrinterSim> printer;

    // The radio, the clock and the UUID list are process-wide settings, so they are put in place
    // before a port is opened. Sleeps advance the virtual clock, so waiting takes no real time.
    BLEFacade() {
        radio->useForNewCentrals();
        clock->setSleepsAdvance(true);
        BLEPort::setDefaultClock(clock);
        ONYX_BLEPortManager::sharedManager().setUuidList({});
        printer = std::make_unique<printersim::BlePrinterSim>(*radio);
    }
    // Removes the virtual clock, so that ports of later tests do not run on it.
    ~BLEFacade() override { BLEPort::setDefaultClock(nullptr); }

    std::shared_ptr<SMPort> open() { return SMPort::getPort("BLE:SM-L200-0203", "portable", 0); }
};

TEST_F(BLEFacade, OnlyPortableOnyxSettingsTakeTheBluetoothLERoute) {
    struct Case {
        const char* settings;
        bool opens;
    };
    // The word "portable" counts in any letter case, but adding "escpos" or leaving "portable" out
    // closes this route.
    for (Case c : {Case{"portable", true}, Case{"Portable", true}, Case{"portable;escpos", false},
                   Case{"", false}}) {
        auto port = SMPort::getPort("BLE:SM-L200-0203", c.settings, 10000);
        EXPECT_EQ(port != nullptr, c.opens) << c.settings;
        if (port) {
            EXPECT_EQ(port->interfaceType(), InterfaceBluetoothLE);
            EXPECT_TRUE(port->connected());
        }
    }
}

TEST_F(BLEFacade, AJobGoesThroughTheCheckedBlockToThePrinter) {
    auto port = open();
    ASSERT_TRUE(port);
    OnyxPrinterStatus_2 status;
    port->beginCheckedBlock(&status);
    Bytes job(250, 0x41);
    EXPECT_EQ(port->writePort(job, 0, 250), 250u);
    port->endCheckedBlock(&status);
    Bytes received = printer->received();
    // Opening the port and beginning the block put 29 bytes in front of the job, so its 250 bytes
    // run from 29 up to 279.
    EXPECT_EQ(Bytes(received.begin() + 29, received.begin() + 279), job);
    EXPECT_EQ(printer->checkedBlocks(), 1);
    EXPECT_TRUE(port->getOnlineStatus());
    EXPECT_EQ(port->getFirmwareInformation(),
              (FirmwareDictionary{{"ModelName", "SM-L200 "}, {"FirmwareVersion", "1.0"}}));
    EXPECT_EQ(port->firmwareInformation(), "SM-L200 Ver1.0");
}

TEST_F(BLEFacade, ReadsHandOverWhatThePrinterSentAndKeepTheRest) {
    auto port = open();
    ASSERT_TRUE(port);
    printer->peripheral().notify(kBLEInputCharacteristic, bytesFromHex("01 02 03 04 05"));
    port->connected();
    Bytes buffer(4);
    // Writing starts at offset 1, so the first byte of the buffer keeps its 0.
    EXPECT_EQ(port->readPort(buffer, 1, 3), 3u);
    EXPECT_EQ(buffer, bytesFromHex("00 01 02 03"));
    // Of the five bytes sent two are left. The read returns those two instead of waiting to fill
    // all four places.
    EXPECT_EQ(port->readPort(buffer, 0, 4), 2u);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 2), bytesFromHex("04 05"));
}

TEST_F(BLEFacade, AWriteToALostPrinterFailsWithThePortsError) {
    auto port = open();
    ASSERT_TRUE(port);
    // The limit of 100 bytes lies inside the 250-byte job, so the connection breaks while the
    // write is under way.
    printer->setMisbehaviour({.dropAfterBytes = 100});
    EXPECT_THROW(
        {
            try {
                port->writePort(Bytes(250, 0x41), 0, 250);
            } catch (const PortException& e) {
                EXPECT_EQ(e.reason(), "Native WritePort failed");
                // Thrown again so that the surrounding EXPECT_THROW sees the exception too; the
                // inner block is there only to check its reason.
                throw;
            }
        },
        PortException);
    EXPECT_FALSE(port->connected());
    platform::Error error;
    // The form with an error argument reports the same kind of failure by returning 0 and filling
    // in the error.
    EXPECT_EQ(port->writePort(Bytes(10, 0x41), 0, 10, &error), 0u);
    EXPECT_EQ(error.description, "WritePort : PortException");
    SMPort::releasePort(port);

    // The fault is cleared and the printer brought back into range before the new open, or the
    // connection could not be made or would drop again.
    printer->setMisbehaviour({});
    printer->peripheral().setInRange(true);
    port = open();
    ASSERT_TRUE(port) << "the next open reconnects";
    EXPECT_EQ(port->writePort(Bytes(10, 0x42), 0, 10), 10u);
}

TEST_F(BLEFacade, TheBluetoothLESearchListsThePrinter) {
    auto found = SMPort::searchPrinter(std::string("ble:"));
    ASSERT_TRUE(found);
    EXPECT_EQ(*found,
              std::vector<PortInfo>{PortInfo("BLE:SM-L200-0203", "8c:de:52:01:02:03", "SM-L200")});
}

} // namespace
