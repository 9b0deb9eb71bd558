/*
 * Exercises the command link over the Manchester audio modem, with a simulated reader on the far
 * end of the cable. A test queues a command with `send`, lets `drive` move audio until the answer
 * is marked done, and then checks the answer, the commands the reader took and what its front end
 * heard. The refusal tests expect a link reset error and nothing heard on the cable.
 */
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadRequestGetDeviceInfo.h"
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadResponseGetDeviceInfo.h"
#include "payment/ReaderManager/PinPlusReader/KLVReaderError.h"
#include "tools/dez-reader-audio/tests/AudioLinkFixture.h"

namespace payment::test {
namespace {

class ManchesterLinkTest : public AudioLinkFixture {
protected:
    static std::shared_ptr<KLVCommandPayload> deviceInfoRequest() {
        std::vector<uint8_t> tags;
        // The upper bound is included, so the request names fifteen tags, 0xC1 to 0xCF.
        for (uint8_t tag = 0xC1; tag <= 0xCF; ++tag) {
            tags.push_back(tag);
        }
        return KLVCommandPayloadRequestGetDeviceInfo::getDeviceInfoPayloadWithTags(tags);
    }
};

TEST_F(ManchesterLinkTest, ReadsTheDeviceInformationThroughTheModem) {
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
    // The command and the host's acknowledgement of the answer crossed the cable.
    EXPECT_GE(frontEnd.heardMessages(), 1);
    ASSERT_EQ(reader.commands().size(), 1u);
    EXPECT_EQ(reader.commands()[0].sequenceNumber, 1);
}

TEST_F(ManchesterLinkTest, EveryDividerTheModemTakesCarriesTheExchange) {
    for (unsigned long divider : {4ul, 5ul, 11ul, 20ul}) {
        // The divider is the encoder's samples per bit, so 4 gives the shortest bits tried here
        // and 20 the longest. Nothing tells the front end of the change: it has to follow from the
        // sound alone.
        modem->setCommunicationSpeed(divider);
        EXPECT_EQ(service->encoder().samplesPerBit(), static_cast<int>(divider));
        auto answer = send(deviceInfoRequest());
        ASSERT_TRUE(drive([&] { return answer->done; })) << divider;
        EXPECT_FALSE(answer->error) << divider;
    }
}

TEST_F(ManchesterLinkTest, SpeedsOutsideTheModemsRangeAreIgnored) {
    for (unsigned long divider : {0ul, 2ul, 100ul, 1000ul}) {
        modem->setCommunicationSpeed(divider);
        // 8 is the divider in force before any call. Each refused value leaves it alone, so every
        // pass sees the same 8.
        EXPECT_EQ(service->encoder().samplesPerBit(), 8) << divider;
    }
}

TEST_F(ManchesterLinkTest, WithoutAValidRouteTheFrameIsRefusedAndNotTransmitted) {
    routes->unplug();
    auto answer = send(deviceInfoRequest());
    // The limit is one minute of audio instead of the fixture's twenty. Jumps of virtual time to
    // the next timer do not count towards it.
    ASSERT_TRUE(drive([&] { return answer->done; }, 44100 * 60));
    ASSERT_TRUE(answer->error);
    EXPECT_EQ(answer->error->code, KLVReaderErrorLinkReset);
    EXPECT_EQ(frontEnd.heardMessages(), 0);
}

TEST_F(ManchesterLinkTest, AFrameTooLongForTheModemIsRefused) {
    platform::Bytes data(3000, 0x41);
    auto answer =
        send(KLVCommandPayload::payloadDataWithCommandID(254, 1, data, KLVDirectionRequest));
    ASSERT_TRUE(drive([&] { return answer->done; }, 44100 * 60));
    ASSERT_TRUE(answer->error);
    EXPECT_EQ(answer->error->code, KLVReaderErrorLinkReset);
    EXPECT_EQ(frontEnd.heardMessages(), 0);
}

TEST_F(ManchesterLinkTest, AWakeWhileACommandIsPendingIsAnsweredWithoutATone) {
    dezsim::DezReaderKnobs knobs;
    // With its answer held back, the command stays pending for the rest of the test, which the
    // last check confirms.
    knobs.holdAnswers = true;
    reader.setKnobs(knobs);
    auto answer = send(deviceInfoRequest());
    ASSERT_TRUE(drive([&] { return !reader.commands().empty(); }));
    std::vector<bool> woken;
    link->wakeReader("", [&](bool success, const auto&) { woken.push_back(success); });
    // Only the dispatch loop runs here and the loopback is not advanced, so the success cannot
    // depend on a sound reaching the reader.
    ASSERT_TRUE(loop.runUntil([&] { return !woken.empty(); }));
    EXPECT_EQ(woken, std::vector<bool>{true});
    EXPECT_FALSE(answer->done);
}

} // namespace
} // namespace payment::test
