/*
 * Checks the Manchester transmitter sample by sample against computed sines and bit counts. Most
 * cases use 8 samples per bit, so a position in the signal is a bit number times 8. Several send
 * one message first, because the shape of the lead depends on what was sent before.
 */
#include "payment/ReaderManager/PinPlusReader/transports/audio/KLVManchesterTransmitter.h"
#include "payment/ReaderManager/PinPlusReader/transports/audio/tests/ManchesterSignal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace payment::test {
namespace {

// Sample n of a sine starting at zero. At 5512.5 Hz, which is 44100 / 8, one cycle fills one bit.
float cycle(double frequency, int n) {
    return std::sin(static_cast<float>(2 * std::numbers::pi * frequency * n / kSampleRate));
}

TEST(KLVManchesterTransmitterTest, EveryWholeDividerGivesItsSamplesPerBit) {
    // The bit rate is a rounded quotient such as 44100 / 7, and the whole divider must still come
    // back from it.
    for (int divider = 3; divider <= 99; ++divider) {
        EXPECT_EQ(transmitterAt(divider).samplesPerBit(), divider) << divider;
    }
    EXPECT_EQ(KLVManchesterTransmitter::samplesPerBitFor(kSampleRate * 0.125f, kSampleRate), 8);
    // A rate of zero gives zero samples per bit instead of a division by zero.
    EXPECT_EQ(KLVManchesterTransmitter::samplesPerBitFor(0, kSampleRate), 0);
}

TEST(KLVManchesterTransmitterTest, LeadBitsAfterAnEarlierMessageAreAFullRateSine) {
    auto transmitter = transmitterAt(8);
    renderMessage(transmitter, {0x55});
    auto samples = renderMessage(transmitter, {0x00});
    // 240 samples of lead, then a start bit and 8 data bits; asserted because the loops below
    // index that far.
    ASSERT_GE(samples.size(), 240u + 9 * 8);
    for (int n = 0; n < 240; ++n) {
        ASSERT_NEAR(samples[n], cycle(5512.5, n), 1e-5) << n;
    }
    // The start bit after 1 bits: a positive half-sine over the cell; then the 0 bits after 0:
    // full cycles starting downwards.
    for (int n = 0; n < 8; ++n) {
        EXPECT_NEAR(samples[240 + n], cycle(5512.5 / 2, n), 1e-5) << n;
        // The small allowance is for the first sample, where the sine is zero.
        EXPECT_GT(samples[240 + n] + 1e-6f, 0.0f);
    }
    for (int bit = 0; bit < 8; ++bit) {
        for (int n = 0; n < 8; ++n) {
            // The added 8 is one full cycle and leaves the value unchanged; the minus sign makes
            // each cycle start downwards.
            EXPECT_NEAR(samples[248 + bit * 8 + n], -cycle(5512.5, bit * 8 + n + 8), 1e-4)
                << bit << " " << n;
        }
    }
}

TEST(KLVManchesterTransmitterTest, AnEmptyMessageIsTwentyOneBitsReportedAtTheLastOne) {
    auto transmitter = transmitterAt(8);
    renderMessage(transmitter, {0x01});
    uint8_t none = 0;
    ASSERT_TRUE(transmitter.queueMessage(&none, 0));
    std::vector<int> finishedAt;
    for (int n = 0; n < 40 * 8; ++n) {
        float sample = 0;
        // Rendering single samples gives the exact position of the report: sample 152, where the
        // twentieth bit starts. It must come once only, and from sample 160 on the output is zero.
        if (transmitter.render(&sample, 1)) {
            finishedAt.push_back(n);
        }
        if (n >= 20 * 8) {
            EXPECT_EQ(sample, 0.0f) << n;
        }
    }
    EXPECT_EQ(finishedAt, std::vector<int>{19 * 8});
}

TEST(KLVManchesterTransmitterTest, AMessageIsLeadBytesAndTailCells) {
    auto transmitter = transmitterAt(8);
    // 30 lead bits, per byte a start bit and 8 data bits, three 1 bits between bytes and 21
    // after the last.
    EXPECT_EQ(renderMessage(transmitter, {1, 2, 3}).size(), (30u + 3 * 9 + 2 * 3 + 21) * 8);
}

TEST(KLVManchesterTransmitterTest, RefusesLongMessagesAndMessagesPastTheFirstByte) {
    auto transmitter = transmitterAt(8);
    platform::Bytes longest(KLVManchesterTransmitter::kMaxMessageLength, 0xA5);
    platform::Bytes tooLong(KLVManchesterTransmitter::kBufferSize, 0xA5);
    EXPECT_FALSE(transmitter.queueMessage(tooLong.data(), tooLong.size()));
    ASSERT_TRUE(transmitter.queueMessage(longest.data(), longest.size()));
    // Still in the preamble: a new message replaces it.
    std::vector<float> block(20 * 8);
    transmitter.render(block.data(), block.size());
    platform::Bytes two{1, 2};
    ASSERT_TRUE(transmitter.queueMessage(two.data(), two.size()));
    // 30 lead bits, 9 for the first byte, 3 between the bytes and 1 of the second. Even if the
    // lead starts over, the first byte is finished by then.
    block.resize((30 + 13) * 8);
    transmitter.render(block.data(), block.size());
    EXPECT_TRUE(transmitter.hasPassedFirstByte());
    EXPECT_FALSE(transmitter.queueMessage(two.data(), two.size()));
}

} // namespace
} // namespace payment::test
