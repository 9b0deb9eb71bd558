#include "payment/AudioReaderSDK/ASCFrame.h"
#include "payment/AudioReaderSDK/BiphaseDemodulator.h"
#include "payment/AudioReaderSDK/BiphaseModulator.h"
#include "tools/audio-reader-sim/ReaderJack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace ascsim {
namespace {

using payment::BiphaseModulator;
using platform::Bytes;
namespace audio = platform::audio;

constexpr size_t blockFrames = audio::standardFramesPerBlock;

struct Delivery {
    Bytes bytes;
    size_t position; // samples recorded when the bytes were handed over
};

// Stands in for the host's sound device: a raw 16-bit stream on the host end that plays what
// the test modulates and records everything, with a demodulator over what it records.
class HostEnd {
public:
    HostEnd(ReaderJack& jack, size_t framesPerBlock) : demodulator_([this] { delivered(); }) {
        audio::StreamCallbacks callbacks;
        callbacks.input = [this](audio::ConstAudioBlock block) {
            auto samples = block.int16();
            heard_.insert(heard_.end(), samples.begin(), samples.end());
            demodulator_.process(samples);
        };
        callbacks.output = [this](audio::AudioBlock block) {
            auto samples = block.int16();
            const size_t n = std::min(samples.size(), toPlay_.size() - played_);
            std::copy_n(toPlay_.begin() + static_cast<std::ptrdiff_t>(played_), n, samples.begin());
            played_ += n;
        };
        auto opened =
            jack.hostEnd()->openStream(audio::StreamFormat::int16Mono(framesPerBlock), callbacks);
        stream_ = std::move(opened.value());
        EXPECT_TRUE(stream_->start().ok());
    }
    ~HostEnd() { stream_->stop(); }

    void play(const Bytes& bytes) {
        std::vector<int16_t> samples(bytes.size() * BiphaseModulator::samplesPerByte);
        modulator_.encode(bytes, samples);
        toPlay_.insert(toPlay_.end(), samples.begin(), samples.end());
    }

    const std::vector<int16_t>& heard() const { return heard_; }
    const std::vector<Delivery>& deliveries() const { return deliveries_; }

private:
    void delivered() {
        Bytes bytes(payment::ReceiveBuffer::capacity);
        bytes.resize(demodulator_.receiveBuffer().read(bytes));
        deliveries_.push_back({bytes, heard_.size()});
    }

    std::unique_ptr<audio::DuplexStream> stream_;
    BiphaseModulator modulator_;
    payment::BiphaseDemodulator demodulator_;
    std::vector<int16_t> toPlay_;
    size_t played_ = 0;
    std::vector<int16_t> heard_;
    std::vector<Delivery> deliveries_;
};

// A raw listener on the reader's side of the jack, beside the emulated reader.
class DeviceTap {
public:
    explicit DeviceTap(ReaderJack& jack) {
        audio::StreamCallbacks callbacks;
        callbacks.input = [this](audio::ConstAudioBlock block) {
            auto samples = block.int16();
            heard_.insert(heard_.end(), samples.begin(), samples.end());
        };
        auto opened =
            jack.loopback().deviceEnd()->openStream(audio::StreamFormat::int16Mono(), callbacks);
        stream_ = std::move(opened.value());
        EXPECT_TRUE(stream_->start().ok());
    }
    ~DeviceTap() { stream_->stop(); }
    const std::vector<int16_t>& heard() const { return heard_; }

private:
    std::unique_ptr<audio::DuplexStream> stream_;
    std::vector<int16_t> heard_;
};

struct Cell {
    size_t start;
    size_t length;
};

// Splits a signal into its cells: a cell is a stretch of one sign, which the line code changes
// at every cell boundary. Checks the shape of each cell on the way.
std::vector<Cell> cellsOf(const std::vector<int16_t>& signal, size_t from) {
    std::vector<Cell> cells;
    size_t i = from;
    int expectedSign = -1; // the modulator's phase starts at 1 and flips before the first cell
    while (i < signal.size() && signal[i] != 0) {
        size_t end = i;
        while (end < signal.size() && signal[end] != 0 && (signal[end] > 0) == (signal[i] > 0)) {
            ++end;
        }
        const int16_t full = static_cast<int16_t>(expectedSign * BiphaseModulator::amplitude);
        EXPECT_EQ(signal[i], full / 2) << "cell at " << i;
        EXPECT_EQ(signal[end - 1], full / 2) << "cell at " << i;
        EXPECT_TRUE(std::all_of(signal.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                signal.begin() + static_cast<std::ptrdiff_t>(end) - 1,
                                [&](int16_t s) { return s == full; }))
            << "cell at " << i;
        cells.push_back({i, end - i});
        expectedSign = -expectedSign;
        i = end;
    }
    return cells;
}

std::vector<size_t> cellLengthsOf(const Bytes& bytes) {
    std::vector<size_t> lengths;
    for (uint8_t byte : bytes) {
        for (int bit = 7; bit >= 0; --bit) {
            if ((byte >> bit) & 1) {
                lengths.insert(lengths.end(), 2, BiphaseModulator::samplesPerHalfCell);
            } else {
                lengths.push_back(BiphaseModulator::samplesPerCell);
            }
        }
    }
    return lengths;
}

std::vector<size_t> lengths(const std::vector<Cell>& cells) {
    std::vector<size_t> out;
    for (const auto& c : cells) {
        out.push_back(c.length);
    }
    return out;
}

size_t firstSound(const std::vector<int16_t>& signal) {
    return static_cast<size_t>(
        std::find_if(signal.begin(), signal.end(), [](int16_t s) { return s != 0; }) -
        signal.begin());
}

// Where the host's demodulator must hand over a burst that ends before sample `end`: at the end
// of the first block that holds 45 quiet samples after it. The smoothing filter lets the level
// fall through the threshold a few samples late, so cases closer than that are left out.
std::optional<size_t> expectedDelivery(size_t end, size_t block) {
    constexpr size_t filterLag = 16;
    const size_t quiet = payment::BiphaseDemodulator::quietSamplesEndingBurst;
    const size_t blockEnd = (end / block + 1) * block;
    if (blockEnd - end >= quiet + filterLag) {
        return blockEnd;
    }
    if (blockEnd - end < quiet) {
        return blockEnd + block;
    }
    return std::nullopt;
}

class ReaderToHost : public testing::TestWithParam<size_t> {};

// The reader's burst: every cell as long as its bit asks, full and half amplitudes exact, one
// closing half cell, then silence; the host gets the bytes once, in the block where the 45th
// quiet sample falls. Host blocks of 64 leave fewer than 45 quiet samples in the burst's last
// block, so the bytes come a block later; blocks of 100 and 441 hand them over in that block.
TEST_P(ReaderToHost, CellsAndDeliveryAreSampleExact) {
    ReaderJack jack;
    HostEnd host(jack, GetParam());
    const Bytes bytes{0x00, 0xFF, 0xA5};
    jack.sim().transmit(bytes);
    jack.loopback().advance(4 * blockFrames);

    const size_t start = firstSound(host.heard());
    EXPECT_EQ(start % blockFrames, 0u) << "the reader plays from the start of its block";
    auto expected = cellLengthsOf(bytes);
    expected.push_back(BiphaseModulator::samplesPerHalfCell);
    const auto cells = cellsOf(host.heard(), start);
    EXPECT_EQ(lengths(cells), expected);
    const size_t end = start + bytes.size() * BiphaseModulator::samplesPerByte +
                       BiphaseModulator::samplesPerHalfCell;
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(cells.back().start + cells.back().length, end);
    EXPECT_EQ(
        firstSound({host.heard().begin() + static_cast<std::ptrdiff_t>(end), host.heard().end()}),
        host.heard().size() - end);

    const auto due = expectedDelivery(end, GetParam());
    ASSERT_TRUE(due.has_value());
    ASSERT_EQ(host.deliveries().size(), 1u);
    EXPECT_EQ(host.deliveries()[0].bytes, bytes);
    EXPECT_EQ(host.deliveries()[0].position, *due);
}

INSTANTIATE_TEST_SUITE_P(HostBlocks, ReaderToHost, testing::Values(64, 100, 441));

// The host's frame reaches the reader's end cell for cell, without a closing cell of its own;
// the reader still reads its last byte (a CRC byte ending in a 0 bit) and answers, and the
// answer comes back whole.
TEST(HostToReader, FrameCrossesCellForCellAndIsAnswered) {
    ReaderJack jack;
    jack.reader().wake();
    HostEnd host(jack, blockFrames);
    DeviceTap tap(jack);
    const Bytes frame = payment::buildCommandFrame(0x81, 0x04, nullptr, 0).value();
    ASSERT_EQ(frame.back() & 1, 0) << "the case needs a last byte ending in a 0 bit";
    host.play(frame);
    ASSERT_TRUE(
        jack.loopback().advanceUntil([&] { return !host.deliveries().empty(); }, 20 * blockFrames));

    const size_t start = firstSound(tap.heard());
    EXPECT_EQ(lengths(cellsOf(tap.heard(), start)), cellLengthsOf(frame));
    ASSERT_EQ(jack.reader().commands().size(), 1u);
    EXPECT_EQ(jack.reader().commands()[0].frame, frame);
    ASSERT_EQ(host.deliveries().size(), 1u);
    EXPECT_EQ(host.deliveries()[0].bytes,
              payment::buildResponseFrame(0, {0x03, 0x07, 0x55, 0x01, 0x00}));
}

} // namespace
} // namespace ascsim
