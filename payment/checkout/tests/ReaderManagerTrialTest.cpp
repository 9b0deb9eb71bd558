// A configuration tried out by a reader set-up: used at once, saved only when the set-up
// commits it, and the saved reader back untouched when it does not.
#include "payment/ReaderManager/PinPlusReader/KLVTransportType.h"
#include "payment/checkout/tests/ManagerEnvironmentFixture.h"
#include "payment/model/ZUDReaderMask.h"

namespace payment {
namespace {

// Starts each test with a Bluetooth configuration saved for merchant M42. The first manager saves
// it and the second is created afresh, so what the test's manager begins with comes from the
// settings and not from memory.
struct ReaderConfigurationTrial : testing::ManagerEnvironmentFixture {
    void SetUp() override {
        makeManager(environment());
        announceMerchant(ZUDReaderMaskPinPlus, "M42");
        KLVPinPlusReaderConfiguration bluetooth;
        bluetooth.setTransportType(KLVTransportTypeBluetooth);
        manager->setReaderConfiguration(bluetooth);
        makeManager(environment());
        announceMerchant(ZUDReaderMaskPinPlus, "M42");
    }
    // What a manager starting now would take from the settings.
    int64_t savedTransport() {
        // A separate manager has to be asked, because the one under test may hold a trial
        // configuration that differs from the saved one. It gets the same mask and merchant code
        // M42 as in SetUp; with nothing saved, the transport of a default configuration is
        // returned.
        auto other = ZUDReaderManager::create(environment());
        other->setSupportedReadersMask(ZUDReaderMaskPinPlus);
        platform::Notification notification;
        notification.name = kZUDReaderManagerNotificationNameWebServiceDidChangeReaderMask;
        notification.userInfo[kZUDReaderManagerNotificationKeyReaderMask] =
            static_cast<unsigned long>(ZUDReaderMaskPinPlus);
        notification.userInfo[kZUDReaderManagerNotificationKeyMerchantCode] = std::string("M42");
        other->webServiceDidChangeReaderMask(notification);
        return other->readerConfiguration()
            .value_or(KLVPinPlusReaderConfiguration{})
            .transportType();
    }
    // Differs from the saved configuration in its transport type, the value by which the test
    // tells the two apart.
    static KLVPinPlusReaderConfiguration manchester() {
        KLVPinPlusReaderConfiguration audio;
        audio.setTransportType(KLVTransportTypeAudioPPCom);
        audio.setRecvFrequency(3150.0f);
        audio.setSendDivider(8);
        return audio;
    }
};

TEST_F(ReaderConfigurationTrial, AGivenUpTrialLeavesTheSavedReaderAndACommittedOneReplacesIt) {
    ASSERT_EQ(savedTransport(), KLVTransportTypeBluetooth);
    // Giving up has to come first: it leaves Bluetooth saved for the second round, while a commit
    // replaces it and would break the check that the trial is not saved yet.
    for (bool commit : {false, true}) {
        manager->beginReaderConfigurationTrial();
        manager->setupForReaderConfiguration(manchester());
        EXPECT_EQ(manager->readerConfiguration()->transportType(), KLVTransportTypeAudioPPCom)
            << "in use at once";
        EXPECT_EQ(savedTransport(), KLVTransportTypeBluetooth) << "but not saved";
        // Either ending closes the trial. With false both the manager and the settings are back at
        // Bluetooth; with true both hold the audio transport.
        manager->endReaderConfigurationTrial(commit);
        EXPECT_FALSE(manager->isReaderConfigurationOnTrial());
        const int64_t expected = commit ? KLVTransportTypeAudioPPCom : KLVTransportTypeBluetooth;
        EXPECT_EQ(manager->readerConfiguration()->transportType(), expected) << commit;
        EXPECT_EQ(savedTransport(), expected) << commit;
    }
}

} // namespace
} // namespace payment
