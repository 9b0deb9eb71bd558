/*
 * Takes KLVBluetoothManager through a scan, a connection, a write and two notifications over
 * D-Bus, with a mock in the place of the BlueZ service. The test parameter chooses between a
 * reader with the plain service and one that has to be woken. The test acts on the manager and
 * looks at what arrived in the mock, then sends from the mock and looks at what reached the
 * RecordingLink. D-Bus replies come in real time, so each step waits with runUntil for its result
 * before the next one begins.
 */
#include "payment/ReaderManager/PinPlusReader/transports/bluetooth/KLVBluetoothByteStuffing.h"
#include "payment/ReaderManager/PinPlusReader/transports/bluetooth/KLVBluetoothManager.h"
#include "payment/ReaderManager/PinPlusReader/transports/bluetooth/KLVBluetoothServices.h"
#include "platform/bluetooth/tests/BluezMock.h"
#include "platform/dispatch/HeadlessLoop.h"
#include "tools/dez-reader-sim/tests/BluetoothFixture.h"

#include <gtest/gtest.h>

namespace dezsim::test {
namespace {

using platform::Bytes;
namespace ble = payment::klvble;

constexpr const char* kAddress = "11:22:33:44:55:77";
// The device part is kAddress with underscores for the colons. This path and the next have to
// agree with the objects the mock creates, as writes are looked up and notifications sent by path.
constexpr const char* kDataPath = "/org/bluez/hci0/dev_11_22_33_44_55_77/service0010/char0011";
constexpr const char* kWakePath = "/org/bluez/hci0/dev_11_22_33_44_55_77/service0010/char0013";

// The transport on the BlueZ backend against a reader in the mock BlueZ on a private bus.
class BluetoothBluezTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // Checked first, since the calls below need a running mock; a failure here ends the set-up
        // with the mock's own message.
        ASSERT_EQ(bluez.failure(), "");
        bool wakes = GetParam();
        bluez.call("AddAdapter", std::string("hci0"), std::string("till"));
        bluez.call("AddDezReader", std::string("hci0"), std::string(kAddress),
                   std::string("DEZ+ 521004217"),
                   std::string(wakes ? ble::kServiceWakeOnBTv3 : ble::kServicePinPlus),
                   std::string(wakes ? ble::kPinPlusCSRData : ble::kPinPlusData));
        manager->setDelegate(link);
    }
    void TearDown() override {
        manager->stop();
        // The empty task waits for work already on the manager's queue, so that it runs while the
        // members it may use still exist.
        manager->queue().sync([] {});
    }

    // Joins the separate writes, which frees the comparison from how the frame was cut into
    // chunks.
    Bytes written() {
        Bytes all;
        for (const auto& w : bluez.written(kDataPath)) {
            all.insert(all.end(), w.begin(), w.end());
        }
        return all;
    }

    platform::HeadlessLoop loop{platform::HeadlessLoop::Time::Real};
    BluezMock bluez{"bluez_readers_template.py"};
    std::shared_ptr<RecordingLink> link = std::make_shared<RecordingLink>();
    // Declared after the loop and the mock, so it is created once both exist and destroyed before
    // them.
    std::shared_ptr<payment::KLVBluetoothManager> manager = payment::KLVBluetoothManager::create();
};

TEST_P(BluetoothBluezTest, ScanConnectWriteAndNotifyGoOverDBus) {
    manager->startScanningForReadersWithMask(4, [](auto, auto) {});
    ASSERT_TRUE(loop.runUntil([&] { return !manager->discoveredReaders().empty(); }));
    auto reader = manager->discoveredReaders().front();
    EXPECT_EQ(reader->peripheralName(), "DEZ+ 521004217");
    EXPECT_EQ(reader->readerWake(), GetParam() ? payment::KLVBluetoothReaderWakeSupported
                                               : payment::KLVBluetoothReaderWakeUnsupported);
    manager->stopScanningForReaders();

    // The outer optional tells whether the callback ran, the inner one holds its error. Success is
    // therefore a set outer value with an empty inner one.
    std::optional<std::optional<platform::Error>> outcome;
    manager->connectToReader(reader, [&](auto, auto error) { outcome = error; });
    ASSERT_TRUE(loop.runUntil([&] { return outcome.has_value(); }));
    ASSERT_FALSE(*outcome) << (*outcome)->description;
    EXPECT_TRUE(manager->hasValidReaderConnection());
    // Connecting by itself writes the wake characteristic once on a wakeable reader.
    if (GetParam()) {
        EXPECT_EQ(bluez.written(kWakePath).size(), 1u);
    }

    // Holds both 0x00 and 0x0C, bytes that don't travel as themselves, so the encoded form is
    // longer than the frame.
    const Bytes frame = {0x02, 0x00, 0x03, 0x01, 0x01, 0x01, 0xCC, 0x0C, 0x41, 0x03};
    manager->sendData(frame);
    const Bytes encoded = payment::dataByEncodingData(frame);
    ASSERT_TRUE(loop.runUntil([&] { return written().size() == encoded.size(); }));
    EXPECT_EQ(written(), encoded);

    // The escape is split between the notifications. 0C stands for 00, 0E FD for 0D, and 0E 0E
    // ends the frame, so 02 0C 0E followed by FD 0E 0E gives 02 00 0D.
    bluez.call("Notify", sdbus::ObjectPath(kDataPath), std::vector<uint8_t>{0x02, 0x0C, 0x0E});
    bluez.call("Notify", sdbus::ObjectPath(kDataPath), std::vector<uint8_t>{0xFD, 0x0E, 0x0E});
    ASSERT_TRUE(loop.runUntil([&] { return !link->data().empty(); }));
    EXPECT_EQ(link->data(), std::vector<Bytes>{Bytes({0x02, 0x00, 0x0D})});
}

INSTANTIATE_TEST_SUITE_P(BaseAndWakeable, BluetoothBluezTest, ::testing::Values(false, true));

} // namespace
} // namespace dezsim::test
