#include "payment/AudioReaderSDK/BiphaseDemodulator.h"
#include "payment/AudioReaderSDK/tests/ModemSignal.h"

#include <gtest/gtest.h>

#include <memory>

namespace payment {
namespace {

using test::append;
using test::modulate;

struct Receiver {
    Receiver() {
        demodulator->setDelivery([this] {
            ++deliveries;
            auto& buffer = demodulator->receiveBuffer();
            countAtDelivery.push_back(buffer.count());
            if (!reads)
                return;
            std::array<uint8_t, ReceiveBuffer::capacity> bytes{};
            received.insert(received.end(), bytes.begin(), bytes.begin() + buffer.read(bytes));
        });
    }

    std::unique_ptr<BiphaseDemodulator> demodulator = std::make_unique<BiphaseDemodulator>();
    bool reads = true;
    int deliveries = 0;
    std::vector<std::size_t> countAtDelivery;
    std::vector<uint8_t> received;
};

std::vector<int16_t> withQuiet(std::vector<int16_t> signal, std::size_t quiet) {
    signal.resize(signal.size() + quiet, 0);
    return signal;
}

TEST(BiphaseDemodulatorTest, ModulatedBytesComeBackWhenTheLastBitIsFollowedByAChange) {
    struct Case {
        std::vector<uint8_t> bytes;
        bool extraHalfCell;
        std::vector<uint8_t> expected;
    };
    const std::vector<Case> cases = {
        {{0x12, 0xA5, 0xFF}, false, {0x12, 0xA5, 0xFF}},
        {{0x00, 0x01, 0x80, 0x7F}, false, {0x00, 0x01, 0x80, 0x7F}},
        {{0xAC, 0x01, 0x02}, false, {0xAC, 0x01}}, // ends in a 0 cell: the last byte is lost
        {{0xAC, 0x01, 0x02}, true, {0xAC, 0x01, 0x02}},
        {{0x00}, true, {0x00}},
    };
    for (const auto& c : cases) {
        Receiver receiver;
        BiphaseModulator modulator;
        auto signal = modulate(modulator, c.bytes);
        if (c.extraHalfCell) {
            std::array<int16_t, BiphaseModulator::samplesPerHalfCell> half{};
            modulator.encodeHalfCell(half);
            signal.insert(signal.end(), half.begin(), half.end());
        }
        receiver.demodulator->process(withQuiet(signal, 200));
        EXPECT_EQ(receiver.received, c.expected) << ::testing::PrintToString(c.bytes);
        EXPECT_EQ(receiver.deliveries, 1);
    }
}

TEST(BiphaseDemodulatorTest, DeliversAfter45QuietSamplesWithinOneBlock) {
    BiphaseModulator modulator;
    const auto signal = modulate(modulator, {0x5A, 0xFF});
    const std::size_t tail = test::settlingTail(signal);
    for (const std::size_t quiet : {std::size_t{44}, std::size_t{45}}) {
        Receiver receiver;
        receiver.demodulator->process(withQuiet(signal, tail + quiet));
        EXPECT_EQ(receiver.deliveries, quiet == 45 ? 1 : 0) << quiet;
    }

    // The quiet count starts again with each block.
    Receiver split;
    split.demodulator->process(withQuiet(signal, tail + 30));
    split.demodulator->process(std::vector<int16_t>(44, 0));
    EXPECT_EQ(split.deliveries, 0);
    split.demodulator->process(std::vector<int16_t>(45, 0));
    EXPECT_EQ(split.deliveries, 1);
    EXPECT_EQ(split.received, (std::vector<uint8_t>{0x5A, 0xFF}));
}

// Bytes are decoded as their runs complete; each time a 65th waits, the delivery takes them,
// before the burst ends.
TEST(BiphaseDemodulatorTest, DeliversWhileTheBurstRunsOnceMoreThan64BytesWait) {
    Receiver receiver;
    BiphaseModulator modulator;
    receiver.demodulator->process(modulate(modulator, std::vector<uint8_t>(1001, 0xFF)));
    ASSERT_EQ(receiver.deliveries, 15);
    EXPECT_EQ(receiver.countAtDelivery, std::vector<std::size_t>(15, 65));
    EXPECT_EQ(receiver.received, std::vector<uint8_t>(15 * 65, 0xFF));
}

// A burst of replies is far longer than the receive buffer: every byte still comes through.
TEST(BiphaseDemodulatorTest, AContinuousBurstLongerThanTheBufferIsHandedOnWhole) {
    Receiver receiver;
    BiphaseModulator modulator;
    std::vector<uint8_t> bytes(4 * ReceiveBuffer::capacity);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 37 + i / 256);
    // Ends in a 1 cell, whose second half is the change the last bit needs.
    bytes.back() = 0xFF;
    receiver.demodulator->process(withQuiet(modulate(modulator, bytes), 200));
    EXPECT_EQ(receiver.received, bytes);
}

// Square runs of one length, as a signal with exact edges: the smoothing delays every
// full-swing edge alike, so run lengths survive it.
std::vector<int16_t> runsOf(std::size_t length, int runs) {
    std::vector<int16_t> signal;
    for (int i = 0; i < runs; ++i)
        signal.resize(signal.size() + length, i % 2 ? 32000 : -32000);
    return signal;
}

TEST(BiphaseDemodulatorTest, RunsShorterThan16SamplesAreHalfCells) {
    struct Case {
        std::size_t length;
        std::vector<uint8_t> expected;
    };
    for (const auto& c : {Case{15, {0x7F, 0xFF}}, Case{16, {0x00, 0x00, 0x00, 0x00}}}) {
        Receiver receiver;
        // A leading full cell takes the start from silence, whose edge the smoothing delays
        // less than the full-swing edges after it.
        std::vector<int16_t> signal(22, 32000);
        append(signal, runsOf(c.length, 32));
        receiver.demodulator->process(withQuiet(signal, 200));
        EXPECT_EQ(receiver.received, c.expected) << c.length;
    }
}

TEST(BiphaseDemodulatorTest, ARunLongerThan255SamplesStaysAFullCell) {
    Receiver receiver;
    BiphaseModulator modulator;
    auto signal = modulate(modulator, {0x00, 0xFF});
    // Stretch the first cell to 266 samples: counted modulo 256 it would read as a half cell.
    signal.insert(signal.begin() + 1, 244, signal[1]);
    receiver.demodulator->process(withQuiet(signal, 200));
    EXPECT_EQ(receiver.received, (std::vector<uint8_t>{0x00, 0xFF}));
}

TEST(BiphaseDemodulatorTest, ThresholdFollowsAQuarterOfThePeakButNotBelow500) {
    Receiver receiver;
    receiver.demodulator->process(std::vector<int16_t>(100, 1500));
    EXPECT_GT(receiver.demodulator->peak(), 1490);
    EXPECT_EQ(receiver.demodulator->threshold(), 500);
    receiver.demodulator->process(std::vector<int16_t>(100, 32000));
    EXPECT_GT(receiver.demodulator->peak(), 31990);
    EXPECT_EQ(receiver.demodulator->threshold(), receiver.demodulator->peak() / 4);
    receiver.demodulator->resetThreshold();
    EXPECT_EQ(receiver.demodulator->peak(), 500);
    EXPECT_EQ(receiver.demodulator->threshold(), 500);
}

TEST(BiphaseDemodulatorTest, AFullReceiveBufferDropsFurtherBytes) {
    Receiver receiver;
    receiver.reads = false;
    BiphaseModulator modulator;
    receiver.demodulator->process(
        withQuiet(modulate(modulator, std::vector<uint8_t>(1100, 0xFF)), 200));
    EXPECT_EQ(receiver.demodulator->receiveBuffer().count(), ReceiveBuffer::capacity);
}

} // namespace
} // namespace payment
