/*
 * Joins the two ends of a SampleLoopback and compares what one end recorded with what the other
 * played. The clock moves by explicit advance calls, so block counts and sample positions can be
 * checked exactly. The tests mostly go through Endpoint: fill its samples, open it on an end,
 * advance, then look at its recordings.
 */
#include "platform/audio/AudioError.h"
#include "platform/audio/SampleLoopback.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

using namespace platform::audio;

namespace {

// A stream on one end that plays `playing` (then silence) and keeps what it records, with the
// size of every block it was handed.
struct Endpoint {
    // The callbacks go through both the 16-bit and the float view of a block, so one Endpoint
    // serves either format; a test fills the vector that matches its stream.
    std::vector<int16_t> playing16;
    std::vector<float> playingFloat;
    std::vector<int16_t> recorded16;
    std::vector<float> recordedFloat;
    std::vector<std::size_t> blockSizes;
    // Counts samples, not frames, and is shared by both formats: a stereo frame moves it on by
    // two.
    std::size_t played = 0;
    // Declared last and so destroyed first, while the vectors its callbacks write to still exist.
    std::unique_ptr<DuplexStream> stream;

    // The callbacks hold `this`, so an Endpoint must stay where it is once opened. A failed ASSERT
    // leaves only this function: the failure is recorded, but the calling test runs on.
    void open(AudioBackend& end, const StreamFormat& format) {
        StreamCallbacks callbacks;
        callbacks.input = [this](ConstAudioBlock block) {
            blockSizes.push_back(block.frames());
            recorded16.insert(recorded16.end(), block.int16().begin(), block.int16().end());
            recordedFloat.insert(recordedFloat.end(), block.float32().begin(),
                                 block.float32().end());
        };
        callbacks.output = [this](AudioBlock block) {
            for (auto& sample : block.int16())
                sample = played < playing16.size() ? playing16[played++] : 0;
            for (auto& sample : block.float32())
                sample = played < playingFloat.size() ? playingFloat[played++] : 0.0f;
        };
        auto opened = end.openStream(format, std::move(callbacks));
        ASSERT_TRUE(opened.ok());
        stream = std::move(*opened);
        ASSERT_TRUE(stream->start().ok());
    }
};

// All 65536 values in rising order, from -32768 to 32767, so a conversion that loses even one
// value shows up.
std::vector<int16_t> everyInt16() {
    std::vector<int16_t> samples(65536);
    std::iota(samples.begin(), samples.end(), int16_t(-32768));
    return samples;
}

} // namespace

TEST(SampleLoopback, SixteenBitSamplesCrossBothWaysUnchanged) {
    SampleLoopback loopback;
    Endpoint host, device;
    host.playing16 = everyInt16();
    // Reversed, so the two directions carry different data and an end that heard itself would fail
    // the comparison.
    device.playing16 = std::vector<int16_t>(host.playing16.rbegin(), host.playing16.rend());
    host.open(*loopback.hostEnd(), StreamFormat::int16Mono());
    device.open(*loopback.deviceEnd(), StreamFormat::int16Mono());

    // More than the 65536 samples to carry, so that a block still in progress at the end does not
    // cut off the last of them.
    loopback.advance(70000);

    ASSERT_GE(device.recorded16.size(), host.playing16.size());
    ASSERT_GE(host.recorded16.size(), device.playing16.size());
    EXPECT_TRUE(
        std::equal(host.playing16.begin(), host.playing16.end(), device.recorded16.begin()));
    EXPECT_TRUE(
        std::equal(device.playing16.begin(), device.playing16.end(), host.recorded16.begin()));
}

TEST(SampleLoopback, FloatStereoKeepsBothChannelsApart) {
    SampleLoopback loopback;
    Endpoint host, device;
    // Left rises from 0 to 0.9998 while right falls from 0 to about -0.714. Swapped or mixed
    // channels would differ in sign and size.
    for (int i = 0; i < 5000; ++i) {
        host.playingFloat.push_back(float(i) / 5000.0f);
        host.playingFloat.push_back(-float(i) / 7000.0f);
    }
    host.open(*loopback.hostEnd(), StreamFormat::float32Stereo());
    device.open(*loopback.deviceEnd(), StreamFormat::float32Stereo());

    // 5733 frames, enough for the 5000 that are played.
    loopback.advance(441 * 13);

    ASSERT_GE(device.recordedFloat.size(), host.playingFloat.size());
    EXPECT_TRUE(std::equal(host.playingFloat.begin(), host.playingFloat.end(),
                           device.recordedFloat.begin()));
}

TEST(SampleLoopback, EndsWithDifferentBlockSizesStayExactAndGetWholeBlocks) {
    // One frame is the smallest block and 441 equals the host's. The powers of two from 64 up
    // share no factor with 441, so the block boundaries of the two ends keep shifting against each
    // other, and 4096 spans several host blocks.
    for (std::size_t deviceBlock :
         {std::size_t(1), std::size_t(64), std::size_t(441), std::size_t(512), std::size_t(4096)}) {
        SCOPED_TRACE(deviceBlock);
        SampleLoopback loopback;
        Endpoint host, device;
        host.playing16 = everyInt16();
        device.playing16 = host.playing16;
        host.open(*loopback.hostEnd(), StreamFormat::int16Mono(441));
        device.open(*loopback.deviceEnd(), StreamFormat::int16Mono(deviceBlock));

        // Odd steps: blocks fall due inside a step, not only at its end.
        for (int i = 0; i < 100; ++i)
            loopback.advance(700 + std::size_t(i));

        // The steps are 700, 701 and so on up to 799: 70000 plus the sum of 0 to 99, which is
        // 4950, gives 74950 frames.
        EXPECT_EQ(loopback.now(), 100u * 700u + 4950u);
        for (auto size : device.blockSizes)
            ASSERT_EQ(size, deviceBlock);
        for (auto size : host.blockSizes)
            ASSERT_EQ(size, 441u);
        // Both recordings are long enough to compare in full: the largest device block leaves 18 *
        // 4096 = 73728 samples and the host's 169 * 441 = 74529, both above 65536.
        EXPECT_TRUE(
            std::equal(host.playing16.begin(), host.playing16.end(), device.recorded16.begin()));
        EXPECT_TRUE(
            std::equal(device.playing16.begin(), device.playing16.end(), host.recorded16.begin()));
        // Every frame up to the clock has been recorded, save the block still in progress.
        EXPECT_EQ(device.recorded16.size(), loopback.now() / deviceBlock * deviceBlock);
    }
}

TEST(SampleLoopback, ConvertsBetweenSixteenBitMonoAndFloatStereo) {
    SampleLoopback loopback;
    Endpoint host, device;
    host.playing16 = {-32768, -1, 0, 1, 16384, 32767};
    // Interleaved as left, right. Scaled by 32768, the left samples 0.5, -2.0 and 1/32768 become
    // 16384, -65536 (clipped to -32768) and 1.
    device.playingFloat = {0.5f, -0.25f, -2.0f, 0.0f, 1.0f / 32768.0f, 0.9f};
    host.open(*loopback.hostEnd(), StreamFormat::int16Mono(3));
    device.open(*loopback.deviceEnd(), StreamFormat::float32Stereo(3));

    loopback.advance(6);

    std::vector<float> expected;
    // A mono sample goes to both channels. Dividing by a power of two is exact in float, so the
    // vectors can be compared for equality.
    for (int16_t sample : host.playing16) {
        expected.push_back(float(sample) / 32768.0f);
        expected.push_back(float(sample) / 32768.0f);
    }
    EXPECT_EQ(device.recordedFloat, expected);
    // Left channels only, clipped into 16 bits; three frames of stereo, then silence.
    EXPECT_EQ(host.recorded16, (std::vector<int16_t>{16384, -32768, 1, 0, 0, 0}));
}

TEST(SampleLoopback, AStreamRecordsFromWhereTheClockStoodWhenItStarted) {
    SampleLoopback loopback;
    Endpoint host, device;
    host.playing16.assign(1000, 0);
    // The sample at frame n is n + 1, so a recorded value tells which frame it came from.
    std::iota(host.playing16.begin(), host.playing16.end(), int16_t(1));
    host.open(*loopback.hostEnd(), StreamFormat::int16Mono(100));
    loopback.advance(250);
    device.open(*loopback.deviceEnd(), StreamFormat::int16Mono(100));

    loopback.advance(300);

    ASSERT_EQ(device.recorded16.size(), 300u);
    // The device starts at clock 250 and so first hears frame 250, whose value is 251. After 300
    // frames the last one is frame 549, with value 550.
    EXPECT_EQ(device.recorded16.front(), 251);
    EXPECT_EQ(device.recorded16.back(), 550);
}

TEST(SampleLoopback, AnUnpluggedCableCarriesSilence) {
    SampleLoopback loopback;
    Endpoint host, device;
    // 2000 samples outlast the 1000 frames of this test, so zeros can come only from the unplugged
    // cable and not from a source that ran dry.
    host.playing16.assign(2000, 1234);
    host.open(*loopback.hostEnd(), StreamFormat::int16Mono(100));
    device.open(*loopback.deviceEnd(), StreamFormat::int16Mono(100));

    // The cable is switched at clock 0 and 500, both multiples of the 100-frame block, so the
    // halves divide exactly.
    loopback.setConnected(false);
    loopback.advance(500);
    loopback.setConnected(true);
    loopback.advance(500);

    ASSERT_EQ(device.recorded16.size(), 1000u);
    EXPECT_EQ(std::count(device.recorded16.begin(), device.recorded16.begin() + 500, 0), 500);
    EXPECT_EQ(std::count(device.recorded16.begin() + 500, device.recorded16.end(), 1234), 500);
}

TEST(SampleLoopback, StreamsOnOneEndAreMixed) {
    SampleLoopback loopback;
    Endpoint first, second, device;
    first.playing16.assign(100, 1000);
    second.playing16.assign(100, -300);
    // The two streams use different block sizes, so the mix has to line up by clock position and
    // not by block: 1000 - 300 = 700 at every frame.
    first.open(*loopback.hostEnd(), StreamFormat::int16Mono(50));
    second.open(*loopback.hostEnd(), StreamFormat::int16Mono(100));
    device.open(*loopback.deviceEnd(), StreamFormat::int16Mono(100));

    loopback.advance(100);

    EXPECT_EQ(device.recorded16, std::vector<int16_t>(100, 700));
}

TEST(SampleLoopback, NoCallbackAfterStopEvenFromInsideOne) {
    SampleLoopback loopback;
    int outputs = 0;
    std::unique_ptr<DuplexStream> stream;
    StreamCallbacks callbacks;
    // Reaches the stream through the outer variable, which is set before start lets a callback
    // run.
    callbacks.output = [&](AudioBlock) {
        if (++outputs == 3)
            stream->stop();
    };
    stream = std::move(
        *loopback.hostEnd()->openStream(StreamFormat::int16Mono(10), std::move(callbacks)));
    ASSERT_TRUE(stream->start().ok());

    loopback.advance(1000);

    // 1000 frames would make 100 blocks of 10; the stop inside the third ends them at once.
    EXPECT_EQ(outputs, 3);
    EXPECT_FALSE(stream->isRunning());
    // A stopped stream can be started again, but starting one that is already running is an error.
    EXPECT_TRUE(stream->start().ok());
    EXPECT_FALSE(stream->start().ok());
}

TEST(SampleLoopback, RefusesFormatsItCannotKeepExact) {
    SampleLoopback loopback;
    StreamFormat otherRate = StreamFormat::int16Mono();
    otherRate.sampleRate = 48000;
    // One format has a rate the loopback does not take, the other a block of zero frames.
    for (const auto& format : {otherRate, StreamFormat::int16Mono(0)}) {
        auto opened = loopback.hostEnd()->openStream(format, {});
        ASSERT_FALSE(opened.ok());
        EXPECT_TRUE(opened.error().is(AudioError::domain, AudioError::BadFormat));
    }
}

TEST(SampleLoopback, AdvanceUntilStopsWhereTheConditionHolds) {
    SampleLoopback loopback;
    // Steps of 300 reach 300, 600, 900 and 1200. The condition is looked at between steps, so the
    // clock stops at 1200 and not at 1000.
    EXPECT_TRUE(loopback.advanceUntil([&] { return loopback.now() >= 1000; }, 5000, 300));
    EXPECT_EQ(loopback.now(), 1200u);
    // The limit of 500 counts from the present clock, and the last step is shortened to fit: 1200
    // + 300 + 200 = 1700.
    EXPECT_FALSE(loopback.advanceUntil([] { return false; }, 500, 300));
    EXPECT_EQ(loopback.now(), 1700u);
}
