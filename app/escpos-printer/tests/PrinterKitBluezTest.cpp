/*
 * Runs the same kit on the BlueZ backend, talking over a private bus to a mock BlueZ. SetUp()
 * creates the adapter and printer before the kit, and connectPrinter() takes the kit through scan
 * and connection. Replies arrive in real time, so each step waits with runUntil() for its
 * condition instead of running the loop once. Received bytes are compared as one stream.
 */
#include "app/escpos-printer/BluetoothCentralHelper.h"
#include "app/escpos-printer/PrinterSDK.h"
#include "platform/bluetooth/tests/BluezMock.h"
#include "platform/dispatch/HeadlessLoop.h"

#include <gtest/gtest.h>

#include <memory>

using platform::Bytes;

namespace {

constexpr const char* kAddress = "11:22:33:44:55:66";
// The device part is kAddress with underscores for colons, so the two constants have to change
// together.
constexpr const char* kWritePath = "/org/bluez/hci0/dev_11_22_33_44_55_66/service0010/char0011";

// The kit on the BlueZ backend, against the mock BlueZ on a private bus.
class PrinterKitBluez : public ::testing::Test {
protected:
    // Real time, because the answers come over a bus that a simulated clock could not hurry.
    platform::HeadlessLoop loop{platform::HeadlessLoop::Time::Real};
    BluezMock bluez;
    platform::NotificationCenter center;
    std::shared_ptr<PrinterManager> manager;
    std::shared_ptr<PrinterSDK> sdk;

    void SetUp() override {
        // A fatal failure in SetUp() keeps the test body from running without a working mock.
        ASSERT_EQ(bluez.failure(), "");
        bluez.call("AddAdapter", std::string("hci0"), std::string("till"));
        bluez.call("AddPrinter", std::string("hci0"), std::string(kAddress), std::string("A"));
        manager = PrinterManager::create(
            BluetoothCentralHelper::create(platform::mainQueue(), center), center);
        sdk = PrinterSDK::create(manager, center);
    }

    Bytes written() {
        // Joins the writes, so the result does not depend on how the backend divided the bytes.
        Bytes all;
        for (const auto& w : bluez.written(kWritePath)) {
            all.insert(all.end(), w.begin(), w.end());
        }
        return all;
    }

    void connectPrinter() {
        std::shared_ptr<Printer> found;
        // Takes whichever printer is heard; the mock has just this one.
        sdk->scanPrintersWithCompletion([&](const std::shared_ptr<Printer>& p) { found = p; });
        ASSERT_TRUE(loop.runUntil([&] { return found != nullptr; }));
        EXPECT_EQ(found->name(), "A");
        EXPECT_EQ(found->UUIDString(), kAddress);
        sdk->stopScanPrinters();
        // The block refers to the local found, so it is removed before this function returns.
        sdk->setScanBlock({});
        sdk->connectBT(found);
        ASSERT_TRUE(loop.runUntil([&] { return manager->isConnected(); }));
    }
};

TEST_F(PrinterKitBluez, PrintsTextOnTheWriteCharacteristic) {
    connectPrinter();
    sdk->printText("BlueZ");
    Bytes expected = platform::bytesFromHex("42 6C 75 65 5A 0A 1B 4A 28");
    EXPECT_TRUE(loop.runUntil([&] { return written() == expected; }));
}

// The kit connects a dropped printer again at once, so the drop is seen by its notification:
// the short spell without a connection may pass between two looks at the manager.
TEST_F(PrinterKitBluez, ADroppedPrinterIsConnectedAgain) {
    connectPrinter();
    // Shared with the observer, which stays registered in the fixture's center after the test body
    // has ended.
    auto drops = std::make_shared<int>(0);
    center.addObserver(BluetoothCentralHelper::kPeripheralDisconnectedNotification,
                       [drops](const platform::Notification&) { ++*drops; });
    bluez.call("DisconnectDevice", std::string("hci0"), std::string(kAddress));
    // The drop must be seen first: until then isConnected() could still be true for the old link,
    // and the text would go to a closing connection.
    ASSERT_TRUE(loop.runUntil([&] { return *drops == 1; }));
    ASSERT_TRUE(loop.runUntil([&] { return manager->isConnected(); }));
    sdk->printText("again");
    // "again" has 5 bytes, followed by the line feed and the 3 bytes of the paper feed.
    EXPECT_TRUE(loop.runUntil([&] { return written().size() == 9; }));
}

TEST_F(PrinterKitBluez, PowerOffAndOnReconnects) {
    connectPrinter();
    bluez.call("SetPowered", std::string("hci0"), false);
    // Waits for the loss before switching on again, so that the next wait cannot succeed on the
    // old connection.
    ASSERT_TRUE(loop.runUntil([&] { return !manager->isConnected(); }));
    bluez.call("SetPowered", std::string("hci0"), true);
    ASSERT_TRUE(loop.runUntil([&] { return manager->isConnected(); }));
    sdk->printText("on");
    // 2 bytes of text, 1 line feed and 3 bytes of paper feed.
    EXPECT_TRUE(loop.runUntil([&] { return written().size() == 6; }));
}

} // namespace
