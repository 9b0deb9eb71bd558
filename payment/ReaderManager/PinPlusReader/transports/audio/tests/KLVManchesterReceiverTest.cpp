/*
 * Feeds the Manchester receiver with samples from the real transmitter and checks which messages
 * come out and when. A message passes through three phases: the receiver calibrates on the lead
 * bits, waits for a start bit once locked, and delivers the collected bytes when idle edges or
 * silence show that the message is over. The tests cut the signal at chosen bit positions to pin
 * down the border of each phase.
 */
#include "payment/ReaderManager/PinPlusReader/transports/audio/KLVManchesterReceiver.h"
#include "payment/ReaderManager/PinPlusReader/transports/audio/tests/ManchesterSignal.h"

#include <gtest/gtest.h>

#include <random>

namespace payment::test {
namespace {

// Collects every delivered message as a copy. The callback holds `this`, so a Heard must stay
// where it was built, and messages is declared before the receiver that writes to it.
struct Heard {
    std::vector<platform::Bytes> messages;
    KLVManchesterReceiver receiver;

    explicit Heard(size_t capacity = KLVManchesterReceiver::kMessageCapacity)
        : receiver([this](const uint8_t* bytes,
                          size_t length) { messages.emplace_back(bytes, bytes + length); },
                   capacity) {}

    void feed(const std::vector<float>& samples) {
        receiver.process(samples.data(), samples.size());
    }
    void silence(size_t count) { feed(std::vector<float>(count, 0.0f)); }
};

// The same seed and count give the same bytes, so a test can call it again to get the expected
// value.
platform::Bytes randomBytes(size_t count, unsigned seed) {
    std::mt19937 random(seed);
    platform::Bytes bytes(count);
    for (auto& b : bytes) {
        b = static_cast<uint8_t>(random());
    }
    return bytes;
}

// From 4 samples per bit, the fastest line the speed search tries, to the slowest the modem takes.
TEST(KLVManchesterReceiverTest, MessagesRoundTripAtEveryDivider) {
    for (int divider = 4; divider <= 99; ++divider) {
        auto transmitter = transmitterAt(divider);
        Heard heard;
        auto first = randomBytes(40, static_cast<unsigned>(divider));
        // Includes the all-zero and all-one bytes, the longest runs of equal bits a byte can hold.
        auto second = platform::Bytes{0x00, 0xFF, 0x02, 0x7E, 0x80, 0x01, 0x03};
        // One transmitter and one receiver carry both messages, so state left over from the first
        // would show in the second.
        heard.feed(renderMessage(transmitter, first));
        heard.silence(200);
        heard.feed(renderMessage(transmitter, second));
        heard.silence(20000);
        ASSERT_EQ(heard.messages.size(), 2u) << divider;
        EXPECT_EQ(heard.messages[0], first) << divider;
        EXPECT_EQ(heard.messages[1], second) << divider;
    }
}

TEST(KLVManchesterReceiverTest, LocksOnTheTwentyFirstCountedRisingEdge) {
    auto transmitter = transmitterAt(8);
    // Rendered only to take the transmitter past its first message; the samples are dropped.
    renderMessage(transmitter, {0xFF});
    auto samples = renderMessage(transmitter, {0x00});
    Heard heard;
    heard.silence(1000);
    // The first rising edge follows a long silence and is not counted.
    int risingEdges = 0;
    bool high = false;
    for (float x : samples) {
        heard.receiver.processSample(x);
        // Counts an edge at 0.2 and rearms below -0.2, so one swing is counted once.
        if (!high && x >= 0.2f) {
            high = true;
            ++risingEdges;
            // 21 counted edges plus the uncounted first make 22. Checking at each edge rules out
            // an early lock as well as a late one.
            EXPECT_EQ(heard.receiver.state() != KLVManchesterReceiver::Calibrating,
                      risingEdges >= 22)
                << risingEdges;
        } else if (high && x < -0.2f) {
            high = false;
        }
        if (risingEdges == 22) {
            break;
        }
    }
    // At 8 samples per bit half a cycle is 4 samples, so the value is in thousandths of a sample.
    EXPECT_EQ(heard.receiver.halfPeriod(), 4000u);
}

TEST(KLVManchesterReceiverTest, DeliversOnlyAfterIdleEdgesOrSilence) {
    auto transmitter = transmitterAt(8);
    auto samples = renderMessage(transmitter, {0x42, 0x43});
    Heard heard;
    // Up to the middle of the final 1 bits: fewer than 15 idle edges.
    size_t lastByteEnd = (30 + 12 + 10) * 8;
    heard.feed({samples.begin(), samples.begin() + lastByteEnd + 6 * 8});
    EXPECT_TRUE(heard.messages.empty());
    heard.feed({samples.begin() + lastByteEnd + 6 * 8, samples.end()});
    ASSERT_EQ(heard.messages.size(), 1u);
    EXPECT_EQ(heard.messages[0], (platform::Bytes{0x42, 0x43}));

    // Cut after the first idle bit: the silence limit (a fifteenth of the half period in
    // samples) delivers.
    Heard cut;
    cut.feed({samples.begin(), samples.begin() + lastByteEnd + 8});
    // 4000 / 15 is 266. 250 silent samples stay below it and 282 pass it; the margin of 16 covers
    // the few samples between the last edge and the cut.
    cut.silence(4000 / 15 - 16);
    EXPECT_TRUE(cut.messages.empty());
    cut.silence(32);
    EXPECT_EQ(cut.messages.size(), 1u);
}

TEST(KLVManchesterReceiverTest, ALockedReceiverWithoutBytesCalibratesAgainAfterItsSilenceLimit) {
    auto transmitter = transmitterAt(8);
    auto samples = renderMessage(transmitter, {0x42});
    Heard heard;
    heard.feed({samples.begin(), samples.begin() + 30 * 8});
    ASSERT_EQ(heard.receiver.state(), KLVManchesterReceiver::WaitingForStartBit);
    // Lead and silence together now reach exactly the limit. The next stretch makes the silence
    // alone one sample longer than it, so the test holds wherever in the lead the count began.
    heard.silence(KLVManchesterReceiver::kLockedSilenceLimit - 30 * 8);
    EXPECT_EQ(heard.receiver.state(), KLVManchesterReceiver::WaitingForStartBit);
    heard.silence(30 * 8 + 1);
    EXPECT_EQ(heard.receiver.state(), KLVManchesterReceiver::Calibrating);
    EXPECT_TRUE(heard.messages.empty());
}

// With room for 16 bytes, 17 are dropped without a shortened message being delivered, and 16 fill
// the buffer exactly and pass. The second message also shows that the receiver recovers after a
// drop.
TEST(KLVManchesterReceiverTest, AMessageLongerThanTheBufferIsDroppedWhole) {
    auto transmitter = transmitterAt(8);
    Heard heard(16);
    heard.feed(renderMessage(transmitter, randomBytes(17, 1)));
    heard.feed(renderMessage(transmitter, randomBytes(16, 2)));
    heard.silence(20000);
    ASSERT_EQ(heard.messages.size(), 1u);
    EXPECT_EQ(heard.messages[0], randomBytes(16, 2));
    EXPECT_EQ(heard.receiver.droppedMessages(), 1u);
}

} // namespace
} // namespace payment::test
