/*
 * Runs the speed negotiation between the Manchester modem and the simulated reader, and checks the
 * dividers it settles on as well as the commands it sends to get there. A divider is the number of
 * samples per bit, so a smaller one is faster. `start` begins a run and returns a shared result
 * that the completion block fills in, and `drive` moves audio until that happens. Limits on the
 * line, a refusing reader, a stop and a wrong transport give the other endings.
 */
#include "payment/ReaderManager/PinPlusReader/KLVReaderError.h"
#include "payment/ReaderManager/PinPlusReader/transports/audio/KLVPinPlusSpeedNegotiation.h"
#include "tools/dez-reader-audio/tests/AudioLinkFixture.h"

#include <optional>

namespace payment::test {
namespace {

// The -1 defaults cannot be mistaken for the zeros that a refused run reports, and `calls` shows
// whether the completion ran more than once.
struct Result {
    bool done = false;
    int calls = 0;
    int64_t sendDivider = -1;
    int64_t receiveDivider = -1;
    float sendFrequency = -1;
    float receiveFrequency = -1;
    std::optional<platform::Error> error;
};

class SpeedNegotiationTest : public AudioLinkFixture {
protected:
    std::shared_ptr<Result> start() {
        // The negotiation is kept in the fixture so that it lasts through the run and a test can
        // call `stop` on it.
        negotiation = KLVPinPlusSpeedNegotiation::create(link, modem);
        auto result = std::make_shared<Result>();
        negotiation->startSpeedNegotiationWithCompletionBlock(
            [result](int64_t send, int64_t receive, float sendFrequency, float receiveFrequency,
                     const std::optional<platform::Error>& error) {
                ++result->calls;
                result->done = true;
                result->sendDivider = send;
                result->receiveDivider = receive;
                result->sendFrequency = sendFrequency;
                result->receiveFrequency = receiveFrequency;
                result->error = error;
            });
        return result;
    }

    // The commands the reader took, as (command id, payload length) in order; resends left out.
    std::vector<std::pair<int, size_t>> commandsTaken() {
        std::vector<std::pair<int, size_t>> taken;
        for (const auto& frame : reader.commands()) {
            // A retry would shift the positions and totals that the tests check.
            if (!frame.resend) {
                taken.emplace_back(frame.commandID, frame.bytes.size());
            }
        }
        return taken;
    }

    static size_t echoes(const std::vector<std::pair<int, size_t>>& commands, size_t from,
                         size_t to) {
        size_t count = 0;
        // The range stops at the end of the list, so a caller may pass a `to` beyond the commands
        // taken so far.
        for (size_t i = from; i < to && i < commands.size(); ++i) {
            count += commands[i].first == 254;
        }
        return count;
    }

    std::shared_ptr<KLVPinPlusSpeedNegotiation> negotiation;
};

TEST_F(SpeedNegotiationTest, ALineCarryingEverySpeedEndsAtFourAndFour) {
    auto result = start();
    ASSERT_TRUE(drive([&] { return result->done; }));
    EXPECT_EQ(result->calls, 1);
    EXPECT_FALSE(result->error);
    EXPECT_EQ(result->sendDivider, 4);
    EXPECT_EQ(result->receiveDivider, 4);
    // 44100 samples a second at 4 samples per bit is 11025.
    EXPECT_FLOAT_EQ(result->sendFrequency, 11025.0f);
    EXPECT_FLOAT_EQ(result->receiveFrequency, 11025.0f);
    EXPECT_EQ(frontEnd.divider(), 4);
    EXPECT_EQ(service->encoder().samplesPerBit(), 4);
    // Receive trials at 7, 6, 5 and 4, nine verification echoes, send trials at 7, 6, 5 and 4,
    // nine more echoes.
    auto commands = commandsTaken();
    ASSERT_EQ(commands.size(), 4u + 9 + 4 + 9);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(commands[i].first, 16) << i;
    }
    // The receive trials use command 16. All that follows is command 254, the send trials
    // included, which makes 22 echoes.
    EXPECT_EQ(echoes(commands, 4, commands.size()), 9u + 4 + 9);
    // Echo frames: 7 bytes of frame, 4 of header and length, then the bytes to echo.
    for (size_t round = 0; round < 3; ++round) {
        // The rounds start at positions 4, 7 and 10, and each echoes 16, 128 and 1024 bytes.
        EXPECT_EQ(commands[4 + 3 * round].second, 11u + 16);
        EXPECT_EQ(commands[5 + 3 * round].second, 11u + 128);
        EXPECT_EQ(commands[6 + 3 * round].second, 11u + 1024);
    }
    // Position 13, after 4 trials and 9 echoes, is the first send trial, and it echoes only 8
    // bytes.
    EXPECT_EQ(commands[13].second, 11u + 8);
}

TEST_F(SpeedNegotiationTest, AFailedTrialRaisesTheDividerAndVerifiesThere) {
    // The line fails the reader's sound below 8 samples per bit and the host's below 6. The
    // receive trial at 7 therefore falls back to 8, and the send trials pass 7 and 6, fail at 5
    // and return to 6.
    frontEnd.setLine({.fastestHostDivider = 6, .fastestReaderDivider = 8});
    auto result = start();
    ASSERT_TRUE(drive([&] { return result->done; }));
    EXPECT_FALSE(result->error);
    EXPECT_EQ(result->receiveDivider, 8);
    EXPECT_EQ(result->sendDivider, 6);
    EXPECT_FLOAT_EQ(result->receiveFrequency, 44100.0f / 8);
}

TEST_F(SpeedNegotiationTest, RaisingPastTheSlowestDividerEndsWith16) {
    dezsim::DezReaderKnobs knobs;
    knobs.refuseCommands = dezsim::kAlways;
    reader.setKnobs(knobs);
    auto result = start();
    ASSERT_TRUE(drive([&] { return result->done; }));
    ASSERT_TRUE(result->error);
    EXPECT_TRUE(result->error->is(kKLVReaderDomainIdentifier, KLVReaderErrorAudioSpeedOrDecoding));
    EXPECT_EQ(result->sendDivider, 8);
    // The receive divider climbs until it reaches 21, one past the slowest. The send trials never
    // begin, so the send divider is still the starting 8.
    EXPECT_EQ(result->receiveDivider, 21);
}

TEST_F(SpeedNegotiationTest, StopTakesEffectAfterTheNextSuccessfulTrial) {
    auto result = start();
    // Receive trials are not echoes, so the first echo means that the verification of the receive
    // speed has begun.
    ASSERT_TRUE(drive([&] { return echoes(commandsTaken(), 0, 100) > 0; }));
    negotiation->stop();
    ASSERT_TRUE(drive([&] { return result->done; }));
    ASSERT_TRUE(result->error);
    EXPECT_TRUE(result->error->is(kKLVReaderDomainIdentifier, KLVReaderErrorStopped));
    // The verification ran to its end; the first send trial stopped the run.
    EXPECT_EQ(result->receiveDivider, 4);
    EXPECT_EQ(result->sendDivider, 7);
    EXPECT_EQ(commandsTaken().size(), 4u + 9 + 1);
}

TEST_F(SpeedNegotiationTest, OnlyTheManchesterTransportNegotiates) {
    link->setTransportType(KLVTransportTypeSocket);
    auto result = start();
    // There is no `drive` here: the completion must have run before `start` returned. Its zeros
    // replace the -1 defaults.
    ASSERT_TRUE(result->done);
    ASSERT_TRUE(result->error);
    EXPECT_TRUE(
        result->error->is(kKLVReaderDomainIdentifier, KLVReaderErrorNeedsManchesterTransport));
    EXPECT_EQ(result->sendDivider, 0);
    EXPECT_EQ(result->receiveDivider, 0);
    EXPECT_EQ(result->sendFrequency, 0.0f);
}

} // namespace
} // namespace payment::test
