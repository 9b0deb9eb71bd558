/*
 * Drives a reader manager through its commands, settings and saved readers, and checks both the
 * answers and what is left in the settings. Work posted to the main queue waits until a test calls
 * loop.runPending(), so a test can show that an answer was not given too early. Saved readers are
 * keyed by merchant code and mask, which is why announceMerchant comes before the steps that
 * expect a save. Two tests at the end need no manager: they cover the estimate of the time left in
 * a firmware update and a time-out shared by the process.
 */
#include "payment/ReaderManager/PinPlusReader/KLVReaderError.h"
#include "payment/ReaderManager/PinPlusReader/KLVTransportType.h"
#include "payment/checkout/AudioSmartCardReaderAdapter.h"
#include "payment/checkout/ZUDFirmwareTimeLeft.h"
#include "payment/checkout/ZUDReaderDefaults.h"
#include "payment/checkout/tests/ManagerEnvironmentFixture.h"
#include "payment/model/tests/CapturedLog.h"
#include "platform/audio/RecordPermission.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Base64.h"

#include <cmath>

namespace payment {
namespace {

using platform::Bytes;

struct ReaderManagerCommands : testing::ManagerEnvironmentFixture {
    // Gives each test a manager before its body runs. A test that needs a fresh one calls
    // makeManager again, with the settings still in place.
    ReaderManagerCommands() { makeManager(environment()); }
};

TEST_F(ReaderManagerCommands, AMissingCommandIsAnsweredOnTheMainQueueWith1001) {
    manager->setSupportedReadersMask(ZUDReaderMaskPinPlus);
    // Counted rather than flagged, so that a second answer would be noticed too.
    int calls = 0;
    manager->sendRequestToReader(
        std::nullopt, 5.0,
        [&](bool success, long code, std::optional<Bytes> reply, std::optional<Bytes> payload) {
            EXPECT_TRUE(platform::mainQueue().isCurrent());
            ++calls;
            EXPECT_FALSE(success);
            EXPECT_EQ(code, 1001);
            EXPECT_FALSE(reply);
            EXPECT_FALSE(payload);
        });
    EXPECT_EQ(calls, 0) << "answered before the caller returned";
    loop.runPending();
    EXPECT_EQ(calls, 1);

    // Without a completion the command is still accepted, and running the queue must not try to
    // call the empty function.
    manager->sendRequestToReader(std::nullopt, 5.0, nullptr);
    loop.runPending();
}

TEST_F(ReaderManagerCommands, WithoutAPinDeviceTheWakeAnswersNoOnTheMainQueue) {
    manager->setSupportedReadersMask(ZUDReaderMaskDatecs);
    std::optional<bool> woken;
    manager->wakeReaderWithBlock([&](bool success, std::optional<platform::Error> error) {
        EXPECT_FALSE(error);
        woken = success;
    });
    // Empty means not answered yet. The check after the loop compares with false, which an empty
    // optional does not equal, so it demands a real answer.
    EXPECT_FALSE(woken);
    loop.runPending();
    EXPECT_EQ(woken, false);
    manager->wakeReaderWithBlock(nullptr);
    loop.runPending();
}

TEST_F(ReaderManagerCommands, DefaultConfigurationFollowsTheMaskAndTheRadio) {
    struct Case {
        unsigned long mask;
        int64_t transport;
        // Frequency and divider belong to the audio transport, so the Bluetooth rows expect zeros.
        // With both bits set, Bluetooth wins; with mask 0 the audio default still applies.
        float frequency;
        int64_t divider;
    };
    // No facade here, so no Bluetooth LE: only the Air bit chooses it.
    const Case cases[] = {
        {0, KLVTransportTypeAudioPPCom, 3150.0f, 8},
        {ZUDReaderMaskPinPlus, KLVTransportTypeAudioPPCom, 3150.0f, 8},
        {ZUDReaderMaskBluepad, KLVTransportTypeBluetooth, 0.0f, 0},
        {ZUDReaderMaskPinPlus | ZUDReaderMaskBluepad, KLVTransportTypeBluetooth, 0.0f, 0},
    };
    // A new manager for each mask, so that a configuration held from the case before cannot be
    // returned.
    for (const Case& c : cases) {
        makeManager(environment());
        manager->setSupportedReadersMask(c.mask);
        const auto& configuration = manager->readerConfiguration();
        ASSERT_TRUE(configuration) << c.mask;
        EXPECT_EQ(configuration->transportType(), c.transport) << c.mask;
        EXPECT_EQ(configuration->recvFrequency(), c.frequency) << c.mask;
        EXPECT_EQ(configuration->sendDivider(), c.divider) << c.mask;
    }
}

TEST_F(ReaderManagerCommands, ASavedReaderGivesItsConfigurationAndACorruptOneTheDefault) {
    announceMerchant(ZUDReaderMaskPinPlus, "M42");
    KLVPinPlusReaderConfiguration sonavex;
    sonavex.setTransportType(KLVTransportTypeAudioSonavex);
    manager->setReaderConfiguration(sonavex);

    // Acts as a restart: the new manager shares just the settings with the old one, so an equal
    // configuration must have come from the saved record.
    makeManager(environment());
    announceMerchant(ZUDReaderMaskPinPlus, "M42");
    EXPECT_EQ(manager->readerConfiguration(), sonavex);

    manager->resetSavedReaderConnection();
    // The key is "M42" followed by the mask in decimal, here 1 for PinPlus.
    EXPECT_FALSE(defaults->objectForKey("ZUDReaderDefaultsDataKey-M421"));
    defaults->setObject("not an archive", "ZUDReaderDefaultsDataKey-M421");
    // Capturing starts after the reset, so the one line expected below can come only from reading
    // the damaged entry.
    testing::CapturedLog log;
    const auto configuration = manager->readerConfiguration();
    ASSERT_TRUE(configuration);
    EXPECT_EQ(configuration->transportType(), KLVTransportTypeAudioPPCom);
    EXPECT_EQ(configuration->recvFrequency(), 3150.0f);
    EXPECT_EQ(configuration->sendDivider(), 8);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].rfind("ZUDReaderDefaults: ", 0), 0u) << log.lines()[0];
}

TEST_F(ReaderManagerCommands, WithoutAMerchantCodeNothingIsSaved) {
    manager->setSupportedReadersMask(ZUDReaderMaskPinPlus);
    KLVPinPlusReaderConfiguration configuration;
    configuration.setTransportType(KLVTransportTypeAudioSonavex);
    manager->setReaderConfiguration(configuration);
    // The configuration still takes effect in the current reader; it is just the saving that needs
    // a merchant code.
    ASSERT_TRUE(manager->currentReader());
    EXPECT_EQ(manager->currentReader()->readerConfiguration(), configuration);
    // The settings file may not exist when nothing has been written, and that counts as nothing
    // stored. The keys tried are those an empty code would give, with the mask and without it.
    const auto stored = std::filesystem::exists(folder / "defaults.json")
                            ? reread().objectForKey("ZUDReaderDefaultsDataKey-1")
                            : std::nullopt;
    EXPECT_FALSE(stored);
    EXPECT_FALSE(defaults->objectForKey("ZUDReaderDefaultsDataKey-1"));
    EXPECT_FALSE(defaults->objectForKey("ZUDReaderDefaultsDataKey-"));
    EXPECT_FALSE(manager->userHasSavedConnectionType());

    // The counterpart: the same call with a merchant code does save, so the misses above are due
    // to the missing code.
    announceMerchant(ZUDReaderMaskPinPlus, "M42");
    manager->setReaderConfiguration(configuration);
    EXPECT_TRUE(reread().objectForKey("ZUDReaderDefaultsDataKey-M421"));
    EXPECT_TRUE(manager->userHasSavedConnectionType());
}

TEST_F(ReaderManagerCommands, LastKnownReaderOfAPinDeviceIsTheSavedOneUntilOneIsCurrent) {
    announceMerchant(ZUDReaderMaskDatecs, "M42");
    EXPECT_EQ(manager->lastKnownReader(), manager->currentReader());
    manager->setSupportedReadersMask(ZUDReaderMaskPinPlus);
    KLVPinPlusReaderConfiguration sonavex;
    sonavex.setTransportType(KLVTransportTypeAudioSonavex);
    auto saved = ZUDCardReader::cardReaderPinPlusWithDeviceInfo(nullptr, sonavex);
    saved->setSerialNumber("100000004217");
    // Saved straight into the settings, behind the manager's back, so that the manager has no
    // current reader and must turn to the saved one. The serial number was set by hand to make
    // that record recognisable.
    ZUDReaderDefaults::saveCardReader(*defaults, saved, std::string("M42"), ZUDReaderMaskPinPlus);
    ASSERT_FALSE(manager->currentReader());
    const auto last = manager->lastKnownReader();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->serialNumber(), "100000004217");
}

TEST_F(ReaderManagerCommands, TheLeaveProtectedModeCommandIsKeptAsBytesAndNeverLogged) {
    const Bytes command = {0x80, 0x0A, 0x05, 0x11, 0x22, 0x33, 0x44, 0x02, 0x02, 0xDE, 0xAD};
    testing::CapturedLog log;
    manager->setLeaveProtectedModeCommandData(command);
    EXPECT_EQ(manager->leaveProtectedModeCommandData(), command);
    // Written at once: another reader of the file sees it.
    const auto stored = reread().objectForKey(kZUDReaderManagerDefaultsDictLeaveProtectedMode);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->is_object()) << stored->dump();
    // Searches each line for the command as base64 and for its last two bytes, 0xDE and 0xAD, as
    // hex in either case.
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.find(platform::base64Encode(command)), std::string::npos) << line;
        EXPECT_EQ(line.find("DEAD"), std::string::npos) << line;
        EXPECT_EQ(line.find("dead"), std::string::npos) << line;
    }

    // Setting no command removes the entry from the file; it does not leave an empty value behind.
    manager->setLeaveProtectedModeCommandData(std::nullopt);
    EXPECT_FALSE(manager->leaveProtectedModeCommandData());
    EXPECT_FALSE(reread().objectForKey(kZUDReaderManagerDefaultsDictLeaveProtectedMode));
}

TEST_F(ReaderManagerCommands, AStoredValueOtherThanBytesReadsAsNoCommand) {
    // The accepted form is an object whose type is "bytes" and whose value is base64 text. Each
    // entry breaks a part of that: no object at all, another type, a value that is a number or not
    // base64, or no type.
    const nlohmann::json others[] = {
        platform::base64Encode({0x01, 0x02}),
        42,
        nlohmann::json::array({1, 2}),
        {{"type", "text"}, {"value", "AQI="}},
        {{"type", "bytes"}, {"value", 7}},
        {{"type", "bytes"}, {"value", "not base64!"}},
        {{"value", "AQI="}},
    };
    for (const auto& other : others) {
        defaults->setObject(other, kZUDReaderManagerDefaultsDictLeaveProtectedMode);
        EXPECT_FALSE(manager->leaveProtectedModeCommandData()) << other.dump();
    }
}

TEST_F(ReaderManagerCommands, DetectionTextIsOneToAHundredCharacters) {
    // Each of these characters takes two bytes in UTF-8, so the text has 100 characters in 200
    // bytes. It must be kept, which shows that the limit counts characters; one more letter makes
    // 101 and is refused.
    const std::string accented = [] {
        std::string text;
        for (int i = 0; i < 100; ++i) {
            text += "\xC3\xA9";
        }
        return text;
    }();
    struct Case {
        std::string text;
        bool kept;
    };
    const Case cases[] = {
        {"", false},
        {"x", true},
        {std::string(100, 'a'), true},
        {std::string(101, 'a'), false},
        {accented, true},
        {accented + "e", false},
    };
    for (const Case& c : cases) {
        manager->setReaderDetectionDisplayText(c.text);
        // A refused text brings back the default and not the last accepted text: the case of 101
        // letters follows one of 100 that was kept.
        EXPECT_EQ(manager->detectionDisplayText(),
                  c.kept ? c.text : std::string("\nReady to\nprocess payment"))
            << c.text.size();
    }
}

TEST_F(ReaderManagerCommands, TheMicrophoneAnswerIsTheSettingAndIsRemembered) {
    EXPECT_FALSE(manager->didAskForMicrophoneUsage());
    EXPECT_FALSE(manager->didAllowMicrophoneUsage());
    // Refusal comes first and permission second, so the second round shows that a remembered
    // refusal does not stand in for the present setting.
    for (const bool allowed : {false, true}) {
        defaults->setBool(allowed, platform::audio::RecordPermissionSource::allowedKey);
        std::optional<bool> granted;
        manager->requestRecordingPermissionIfNecessary([&](bool answer) { granted = answer; });
        loop.runPending();
        EXPECT_EQ(granted, allowed);
        EXPECT_TRUE(manager->didAskForMicrophoneUsage());
        EXPECT_EQ(manager->didAllowMicrophoneUsage(), allowed);
        // Read from the file again, since both answers have to outlast this manager.
        const auto file = reread();
        EXPECT_TRUE(file.boolForKey(kZUDReaderManagerDidAskForMicrophoneUsage));
        EXPECT_EQ(file.boolForKey(kZUDReaderManagerDidAllowMicrophoneUsage), allowed);
    }
}

TEST_F(ReaderManagerCommands, RefusedMicrophoneLeavesTheAudioSessionUnstarted) {
    manager->setSupportedReadersMask(ZUDReaderMaskDatecs);
    defaults->setBool(false, platform::audio::RecordPermissionSource::allowedKey);
    manager->startAudioSession();
    // The permission answer arrives through the queue. Before it has run, an unstarted session
    // would prove nothing.
    loop.runPending();
    EXPECT_FALSE(manager->didStartAudioSession());
    EXPECT_TRUE(manager->didAskForMicrophoneUsage());
}

TEST_F(ReaderManagerCommands, WithoutBluetoothLEScanAndConnectAnswerCode18) {
    // Mask 0 and a mask that allows a PIN device must give the same refusal.
    for (const unsigned long mask : {0ul, static_cast<unsigned long>(ZUDReaderMaskPinPlus)}) {
        manager->setSupportedReadersMask(mask);
        std::optional<platform::Error> scanError;
        manager->startScanningForReadersWithMask(
            2, [&](auto readers, std::optional<platform::Error> error) {
                EXPECT_TRUE(readers.empty());
                scanError = error;
            });
        // The loop is not run in this test: scan and connect both answer before they return,
        // unlike the wake command.
        ASSERT_TRUE(scanError) << mask;
        EXPECT_TRUE(scanError->is("com.kelvo.KLVPinPlusReader", 18)) << scanError->domain;

        std::optional<platform::Error> connectError;
        auto reader = KLVBluetoothReader::bluetoothReaderWithPeripheralIdentifier(
            "6F1C2A9E-0000-4000-8000-00000000C0DE");
        manager->connectToReader(reader, [&](auto connected, std::optional<platform::Error> error) {
            EXPECT_FALSE(connected);
            connectError = error;
        });
        ASSERT_TRUE(connectError) << mask;
        EXPECT_TRUE(
            connectError->is(kKLVReaderDomainIdentifier, KLVReaderErrorBluetoothUnsupported));
        // A failed connection must not leave the requested reader behind as the current one.
        EXPECT_FALSE(manager->currentBluetoothReader());
        EXPECT_FALSE(manager->isBluetoothSupported());
    }
}

TEST(FirmwareTimeLeft, IsUnknownBelowOnePercentThenFollowsThePace) {
    EXPECT_TRUE(std::isinf(firmwareSecondsLeft(12.0, 0.005f)));
    EXPECT_TRUE(std::isinf(firmwareSecondsLeft(12.0, 0.0f)));
    // The results follow elapsed time × (1 − progress) / progress: 10 seconds for 0.25 gives 10 ×
    // 0.75 / 0.25 = 30. Progress under 0.01 answers infinity, which also keeps 0 from being a
    // divisor.
    EXPECT_DOUBLE_EQ(firmwareSecondsLeft(30.0, 0.5f), 30.0);
    EXPECT_DOUBLE_EQ(firmwareSecondsLeft(10.0, 0.25f), 30.0);
    EXPECT_DOUBLE_EQ(firmwareSecondsLeft(10.0, 1.0f), 0.0);
}

TEST(AudioReaderAdapter, TheCardReadTimeOutIsOneValueForTheProcess) {
    EXPECT_EQ(AudioSmartCardReaderAdapter::readCardTimeOut(), 10u);
    AudioSmartCardReaderAdapter::setReadCardTimeOut(25);
    EXPECT_EQ(AudioSmartCardReaderAdapter::readCardTimeOut(), 25u);
    // Puts the starting value back, because the setting is static and would carry over into later
    // tests, or into a repeat of this one, which expects 10 at first.
    AudioSmartCardReaderAdapter::setReadCardTimeOut(10);
}

} // namespace
} // namespace payment
