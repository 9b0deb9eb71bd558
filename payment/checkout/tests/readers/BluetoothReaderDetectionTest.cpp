/*
 * These tests check how the reader manager follows a DEZ+ reader over Bluetooth, where link
 * notifications drive detection and the audio route plays no part. A simulated radio is set up for
 * the whole process before the first test, and each test then has its own manager listening on the
 * default notification centre. Connecting and disconnecting go through the base fixture, and the
 * outcome is read from the manager and from a change log on that same centre.
 */
#include "payment/ReaderManager/PinPlusReader/KLVReaderError.h"
#include "payment/checkout/tests/ReaderManagerFixture.h"
#include "payment/checkout/tests/readers/ProcessRadio.h"
#include "tools/dez-reader-sim/tests/BluetoothFixture.h"

#include <gtest/gtest.h>

namespace payment::test {
namespace {

class SimulatedRadioForTheProcess : public ::testing::Environment {
public:
    // Called for its effect alone: the radio has to be in place before the first test runs.
    void SetUp() override { (void)processRadio(); }
};

// Initialising this variable registers the environment before main starts the tests. GoogleTest
// takes ownership of the object and deletes it.
[[maybe_unused]] const auto* const radioForTheProcess =
    ::testing::AddGlobalTestEnvironment(new SimulatedRadioForTheProcess);

// The manager hears the link notifications of the Bluetooth LE transport, which go to the
// process's centre, while the DEZ+ reader connects over the simulated radio.
class BluetoothReaderDetection : public dezsim::test::BluetoothFixture {
protected:
    void SetUp() override {
        BluetoothFixture::SetUp();
        readerManager->setSupportedReadersMask(ZUDReaderMaskPinPlus);
        // The configuration selects Bluetooth as the connection type, which the assertion below
        // confirms before a test relies on it.
        readerManager->setupForReaderConfiguration(
            configurationWithTransport(KLVTransportTypeBluetooth));
        ASSERT_TRUE(readerManager->isConnectionTypeBluetooth());
    }

    ManagerHarness harness;
    std::shared_ptr<KLVPinPlusReaderQualityIndicatorManager> statistics =
        std::make_shared<KLVPinPlusReaderQualityIndicatorManager>();
    std::unique_ptr<KLVPinPlusReader> facade = KLVPinPlusReader::create(
        KLVCommandManager::create(std::make_shared<KLVTransportRegistry>(), statistics), statistics,
        &harness.session);
    // The log must listen on the centre the manager below is given, or it would record no state
    // changes.
    ChangeLog changes{platform::NotificationCenter::defaultCenter()};
    // Built directly, not through the harness, so that it gets the default centre. The null entry
    // is the audio reader driver, which a Bluetooth connection does without.
    std::shared_ptr<ZUDReaderManager> readerManager = ZUDReaderManager::create(
        {facade.get(), nullptr, &harness.defaults, &platform::NotificationCenter::defaultCenter(),
         &harness.session});
};

TEST_F(BluetoothReaderDetection, AConnectionIsDetectedAtOnceAndADisconnectionUnplugs) {
    auto& reader = addReader({.identifier = "reader"});
    ASSERT_TRUE(connectTo(reader));
    EXPECT_EQ(readerManager->readerType(), ZUDReaderManagerReaderTypePinPlus);
    EXPECT_EQ(changes.statesTo(),
              (std::vector<std::string>{kZUDReaderManagerReaderStateDeterminingReader,
                                        kZUDReaderManagerReaderStatePluggedIn}));

    // This is the base fixture's link manager, not readerManager, which learns of the
    // disconnection only through the notification.
    BluetoothFixture::manager->disconnectFromReader();
    settle();
    EXPECT_EQ(readerManager->readerType(), ZUDReaderManagerReaderTypeDeviceUnplugged);
    EXPECT_EQ(readerManager->readerState(), ZUDReaderManagerReaderStateUnplugged);
}

TEST_F(BluetoothReaderDetection, TheAudioRouteIsNotAskedOfABluetoothReader) {
    // Even when told that a headset was plugged in, the manager records no route state and leaves
    // the type at its initial Unknown.
    readerManager->updateReaderTypeAfterHeadsetDidChangeToPluggedIn(true);
    EXPECT_FALSE(readerManager->lastAudioRouteState());
    EXPECT_EQ(readerManager->readerType(), ZUDReaderManagerReaderTypeUnknown);
}

TEST_F(BluetoothReaderDetection, RedetectionWithoutALinkAfterTheWakeFailsAndKeepsTheType) {
    // The type is set by hand and no reader is added, so redetection starts from a known type with
    // no link behind it.
    readerManager->setReaderType(ZUDReaderManagerReaderTypePinPlus);
    int calls = 0;
    std::optional<platform::Error> error;
    readerManager->redetectPinPlus([&](bool success, auto, auto e) {
        EXPECT_TRUE(platform::mainQueue().isCurrent());
        EXPECT_FALSE(success);
        ++calls;
        error = e;
    });
    // Time moves in single steps, at most 30, and stops at the first answer. A completion that
    // never came would leave the count at 0 and fail the check below.
    for (int i = 0; i < 30 && calls == 0; ++i) {
        advance(1);
    }
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->is(kKLVReaderDomainIdentifier, 19));
    EXPECT_EQ(readerManager->readerType(), ZUDReaderManagerReaderTypePinPlus);
}

} // namespace
} // namespace payment::test
