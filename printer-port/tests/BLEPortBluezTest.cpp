#include "platform/bluetooth/tests/BluezMock.h"
#include "printer-port/BLEPort.h"
#include "tools/printer-sim/BlePrinterSim.h"

#include <gtest/gtest.h>

using namespace printerport;
using platform::Bytes;
using platform::bytesFromHex;

namespace {

constexpr const char* kOutputPath = "/org/bluez/hci0/dev_8C_DE_52_01_02_03/service0010/char0011";
constexpr const char* kInputPath = "/org/bluez/hci0/dev_8C_DE_52_01_02_03/service0010/char0013";

// The port on the BlueZ backend against the mock BlueZ on a private bus, with a portable printer
// of the maker and a device of another maker in the air. Pauses run on a virtual clock; the
// port's waits for BlueZ's answers are real.
class BLEPortBluez : public ::testing::Test {
protected:
    BluezMock bluez;
    std::shared_ptr<platform::VirtualClock> clock = std::make_shared<platform::VirtualClock>();
    std::shared_ptr<BLEPort> port;

    void SetUp() override {
        ASSERT_EQ(bluez.failure(), "");
        ONYX_BLEPortManager::sharedManager().setUuidList({});
        clock->setSleepsAdvance(true);
        bluez.call("AddAdapter", std::string("hci0"), std::string("till"));
        bluez.call(
            "AddOnyxPrinter", std::string("hci0"), std::string("8C:DE:52:01:02:03"),
            std::string("SM-L200-0203"),
            printersim::BlePrinterSim::manufacturerData({0x8C, 0xDE, 0x52, 1, 2, 3}, "SM-L200"));
        bluez.call("AddDevice", std::string("hci0"), std::string("AA:BB:CC:DD:EE:FF"),
                   std::string("Not a printer"));
        port = BLEPort::create(clock);
    }

    std::vector<Bytes> written() {
        std::vector<Bytes> writes;
        for (const auto& w : bluez.written(kOutputPath)) {
            writes.emplace_back(w.begin(), w.end());
        }
        return writes;
    }
};

TEST_F(BLEPortBluez, SearchFindsTheMakersPrinterOverDBus) {
    auto found = port->searchPrinter();
    ASSERT_TRUE(found);
    EXPECT_EQ(*found,
              std::vector<PortInfo>{PortInfo("BLE:SM-L200-0203", "8c:de:52:01:02:03", "SM-L200")});
}

TEST_F(BLEPortBluez, OpenWriteStatusAndNotificationsGoOverDBus) {
    ASSERT_TRUE(port->openWithName("8C:DE:52:01:02:03", 10, nullptr));
    EXPECT_TRUE(port->connected());

    EXPECT_EQ(port->sendData(Bytes(250, 0x41), nullptr), 250);
    auto writes = written();
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0].size(), 100u);
    EXPECT_EQ(writes[2].size(), 50u);

    OnyxPrinterStatus_2 status;
    ASSERT_TRUE(port->getParsedStatus(status, 5, true));
    EXPECT_EQ(status.rawLength, 9u);
    EXPECT_EQ(written().back(), bytesFromHex("1B 2A 72 42 1B 1D 03 04 00 00 1B 06 01"));

    // The mock sends the notification before it answers the next write, so once that write is
    // acknowledged the notified bytes have arrived.
    bluez.call("Notify", sdbus::ObjectPath(kInputPath), std::vector<uint8_t>{0x12, 0x34});
    EXPECT_EQ(port->sendData(bytesFromHex("0A"), nullptr), 1);
    EXPECT_EQ(port->receiveDataWithError(nullptr), bytesFromHex("12 34"));

    port->close();
    EXPECT_FALSE(port->connected());
    EXPECT_EQ(ONYX_BLEPortManager::sharedManager().identifierFor("8C:DE:52:01:02:03"),
              "8C:DE:52:01:02:03");
}

} // namespace
