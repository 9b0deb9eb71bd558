/*
 * Feeds the wake tone detector made-up samples and checks when it reports the tone: once per tone,
 * at a fixed length, and not for slower or weaker signals.
 */
#include "tools/audio-reader-sim/WakeToneDetector.h"

#include <gtest/gtest.h>

#include <vector>

namespace ascsim {
namespace {

std::vector<int16_t> tone(size_t samples) {
    std::vector<int16_t> out(samples);
    for (size_t i = 0; i < samples; ++i) {
        out[i] = (i / 2) % 2 == 0 ? 32000 : -32000;
    }
    return out;
}

TEST(WakeToneDetector, HearsTheToneOnceAtItsLength) {
    WakeToneDetector detector;
    const auto samples = tone(1408);
    // One sample short of the length stays silent, and the next one, in a feed of its own,
    // completes the tone. The count thus carries over between feeds.
    EXPECT_FALSE(detector.feed({samples.data(), WakeToneDetector::samplesToHear - 1}));
    EXPECT_TRUE(detector.feed({samples.data() + WakeToneDetector::samplesToHear - 1, 1}));
    // The tone going on is not reported again. These 1000 samples must still lie within the 1408,
    // so samplesToHear may be at most 408.
    EXPECT_FALSE(detector.feed({samples.data() + WakeToneDetector::samplesToHear, 1000}));
    const std::vector<int16_t> quiet(100, 0);
    // The silence ends the tone, after which a new one is reported again.
    detector.feed(quiet);
    EXPECT_TRUE(detector.feed(samples));
}

TEST(WakeToneDetector, ModemCellsAndWeakTonesAreNotTheTone) {
    WakeToneDetector detector;
    std::vector<int16_t> halfCells;
    for (int cell = 0; cell < 100; ++cell) {
        const int16_t v = cell % 2 == 0 ? 32000 : -32000;
        // A cell is 11 samples long, a half-height one at each end and nine at full height, so the
        // sign changes every 11 samples and not every 2 as in the tone.
        halfCells.push_back(static_cast<int16_t>(v / 2));
        halfCells.insert(halfCells.end(), 9, v);
        halfCells.push_back(static_cast<int16_t>(v / 2));
    }
    EXPECT_FALSE(detector.feed(halfCells));
    auto weak = tone(1408);
    for (auto& s : weak) {
        // The right rhythm at a quarter of the height, 8000 instead of 32000.
        s = static_cast<int16_t>(s / 4);
    }
    EXPECT_FALSE(detector.feed(weak));
}

} // namespace
} // namespace ascsim
