/*
 * Exercises the command link over the Sonavex audio modem, from whole exchanges with the simulated
 * reader to the modem's handling of volume, idle shutdown and the wake tone. Tests that need sound
 * to cross the cable use `drive`, while tests of timers move virtual time with `advance` or run
 * the loop alone. Some call `modem->sendData` directly, which leaves the link's own queue and
 * retries out of the picture.
 */
#include "app/tests/TestDoubles.h"
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadRequestGetDeviceInfo.h"
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadResponseGetDeviceInfo.h"
#include "payment/ReaderManager/PinPlusReader/KLVReaderError.h"
#include "tools/dez-reader-audio/tests/SonavexLinkFixture.h"

namespace payment::test {
namespace {

class SonavexLinkTest : public SonavexLinkFixture {
protected:
    static std::shared_ptr<KLVCommandPayload> deviceInfoRequest() {
        std::vector<uint8_t> tags;
        for (uint8_t tag = 0xC1; tag <= 0xCF; ++tag) {
            tags.push_back(tag);
        }
        return KLVCommandPayloadRequestGetDeviceInfo::getDeviceInfoPayloadWithTags(tags);
    }
};

TEST_F(SonavexLinkTest, ReadsTheDeviceInformationThroughTheModem) {
    auto answer = send(deviceInfoRequest());
    ASSERT_TRUE(drive([&] { return answer->done; }));
    ASSERT_FALSE(answer->error) << answer->error->code;
    auto info = std::dynamic_pointer_cast<KLVCommandPayloadResponseGetDeviceInfo>(
        answer->response->payloadData());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->svppSw(), "2.5.0.17");
    EXPECT_EQ(info->serialNumber(), "0521004217");
    EXPECT_EQ(info->batteryState(), 85u);
    EXPECT_EQ(info->maxPayloadSize(), 1024u);
    ASSERT_EQ(reader.commands().size(), 1u);
    EXPECT_EQ(reader.commands()[0].sequenceNumber, 1);
    // A first command that is not a resend, with nothing dropped, shows that no retry covered up a
    // lost frame.
    EXPECT_FALSE(reader.commands()[0].resend);
    EXPECT_EQ(library->graph().dropped(), 0u);
}

TEST_F(SonavexLinkTest, WithoutAValidRouteTheFrameIsRefusedAndNotTransmitted) {
    routes->unplug();
    auto answer = send(deviceInfoRequest());
    ASSERT_TRUE(drive([&] { return answer->done; }, 44100 * 60));
    ASSERT_TRUE(answer->error);
    EXPECT_EQ(answer->error->code, KLVReaderErrorLinkReset);
    EXPECT_EQ(frontEnd.heardMessages(), 0);
    EXPECT_FALSE(library->graph().transmitter().isSending());
}

TEST_F(SonavexLinkTest, AFrameQueuedWhenTheRouteIsLostIsNeverPlayed) {
    auto answer = send(deviceInfoRequest());
    // Settling hands the frame to the transmitter without advancing the loopback, so the route is
    // lost before any of the frame has crossed the cable.
    settle();
    ASSERT_TRUE(library->graph().transmitter().isSending());
    routes->unplug();
    ASSERT_TRUE(loop.runUntil([&] { return answer->done; }));
    ASSERT_TRUE(answer->error);
    EXPECT_EQ(answer->error->code, KLVReaderErrorLinkReset);
    EXPECT_FALSE(modem->audioSessionStarted());
    routes->plugHeadset();
    // The audio is started again and a full second, 44100 frames, is played. A frame still left in
    // the transmitter would be heard now.
    ASSERT_TRUE(library->startAudio());
    loopback.advance(44100);
    EXPECT_EQ(frontEnd.heardMessages(), 0);
}

TEST_F(SonavexLinkTest, AFrameTooLongForTheModemIsRefused) {
    platform::Bytes data(3000, 0x41);
    auto answer =
        send(KLVCommandPayload::payloadDataWithCommandID(254, 1, data, KLVDirectionRequest));
    ASSERT_TRUE(drive([&] { return answer->done; }, 44100 * 60));
    ASSERT_TRUE(answer->error);
    EXPECT_EQ(answer->error->code, KLVReaderErrorLinkReset);
    EXPECT_EQ(frontEnd.heardMessages(), 0);
}

TEST_F(SonavexLinkTest, TheModelsVolumeIsSetAQuarterSecondAfterTheAudioStarts) {
    modem->sendData({0x02, 0x00, 0x03});
    EXPECT_TRUE(modem->audioSessionStarted());
    // The library forces full volume as its audio starts.
    EXPECT_EQ(session.outputVolume().volume(), 1.0f);
    // The wait is virtual time. 0.6875 is 11/16, which a float holds exactly, so the next check
    // can compare for equality.
    advance(loop, *link, platform::seconds(0.25));
    EXPECT_EQ(session.outputVolume().volume(), 0.6875f);
}

TEST_F(SonavexLinkTest, FramesKeepTheAudioRunningUntilAQuietSpell) {
    modem->setTimeIntervalUntilReset(60);
    modem->sendData({0x02, 0x00, 0x03});
    advance(loop, *link, platform::seconds(30));
    modem->sendData({0x02, 0x00, 0x03});
    // This makes 89 seconds since the first frame but only 59 since the second. The audio still
    // running shows that the second frame restarted the 60 second count, which the one further
    // second below completes.
    advance(loop, *link, platform::seconds(59));
    EXPECT_TRUE(modem->audioSessionStarted());
    EXPECT_TRUE(library->isAudioRunning());
    advance(loop, *link, platform::seconds(1));
    EXPECT_FALSE(modem->audioSessionStarted());
    EXPECT_FALSE(library->isAudioRunning());
    // The next frame starts it again.
    modem->sendData({0x02, 0x00, 0x03});
    EXPECT_TRUE(library->isAudioRunning());
}

TEST_F(SonavexLinkTest, TheWakeToneWakesTheSleepingReader) {
    reader.setAsleep(true);
    std::vector<bool> woken;
    link->wakeReader("", [&](bool success, const auto&) { woken.push_back(success); });
    ASSERT_TRUE(drive([&] { return !woken.empty(); }, 44100 * 10));
    EXPECT_EQ(woken, std::vector<bool>{true});
    EXPECT_EQ(frontEnd.wakeTones(), 1);
    EXPECT_FALSE(reader.isAsleep());
    // An ordinary exchange after the tone shows that the woken reader takes commands and that the
    // modem returned to carrying data.
    auto answer = send(deviceInfoRequest());
    ASSERT_TRUE(drive([&] { return answer->done; }));
    EXPECT_FALSE(answer->error);
}

TEST_F(SonavexLinkTest, AMissingWakeToneAnswersNoWithOneLogLine) {
    // The directory holds no files, so the link finds no tone in it. The fixture's address in the
    // name keeps tests running at once apart.
    auto empty = std::filesystem::temp_directory_path() /
                 ("sonavex-no-tone-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::create_directories(empty);
    link->setBundleContainingReaderResources(std::make_shared<platform::Bundle>(empty));
    apptest::LogCapture log;
    std::vector<bool> woken;
    // Both attempts must answer false, but the failure is logged for the first one only. The
    // second pass is what shows that the line is not repeated.
    for (int attempt = 0; attempt < 2; ++attempt) {
        link->wakeReader("", [&](bool success, const auto&) { woken.push_back(success); });
        ASSERT_TRUE(
            drive([&] { return woken.size() == static_cast<size_t>(attempt + 1); }, 44100 * 10));
    }
    EXPECT_EQ(woken, (std::vector<bool>{false, false}));
    int lines = 0;
    for (const auto& line : log.lines()) {
        // The comparison adds 1 for a line that contains the text and 0 for any other.
        lines += line.find("failed to setup dez+ audio wake") != std::string::npos;
    }
    EXPECT_EQ(lines, 1);
    std::filesystem::remove_all(empty);
}

} // namespace
} // namespace payment::test
