/*
 * Checks the modulator by cutting its samples back into cells and comparing their lengths, signs
 * and edge levels with those the bits call for. A 0 bit is one cell of 22 samples and a 1 bit two
 * of 11, so each byte takes 176 samples whatever its value. The phase lives on in the modulator
 * between calls, so a check that relies on the first sign starts with a new one.
 */
#include "payment/AudioReaderSDK/BiphaseModulator.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace payment {
namespace {

struct Cell {
    std::size_t length;
    int sign;
};

// Splits samples into cells: each cell starts and ends with a half-amplitude sample.
std::vector<Cell> cellsOf(const std::vector<int16_t>& samples) {
    std::vector<Cell> cells;
    std::size_t start = 0;
    for (std::size_t i = 1; i <= samples.size(); ++i) {
        // A border is a change of value after a half-amplitude sample that is not the cell's
        // first. In -16000, -32000, ..., -16000, 16000 the step at index 1 is skipped because the
        // cell is one sample long, and the cut falls at index 22. Reaching the end closes the last
        // cell.
        if (i == samples.size() ||
            (samples[i] != samples[i - 1] && i - start > 1 && std::abs(samples[i - 1]) == 16000)) {
            cells.push_back({i - start, samples[start] > 0 ? 1 : -1});
            start = i;
        }
    }
    return cells;
}

std::vector<int16_t> modulate(BiphaseModulator& modulator, std::vector<uint8_t> bytes) {
    std::vector<int16_t> samples(bytes.size() * BiphaseModulator::samplesPerByte);
    EXPECT_EQ(modulator.encode(bytes, samples), samples.size());
    return samples;
}

TEST(BiphaseModulatorTest, CellLengthsFollowTheBits) {
    struct Case {
        uint8_t byte;
        std::vector<std::size_t> lengths;
    };
    // Bits go out from the highest down: 0xA5 is 10100101, so it begins 11, 11 for the 1 and 22
    // for the 0.
    const std::vector<Case> cases = {
        {0x00, std::vector<std::size_t>(8, 22)},
        {0xFF, std::vector<std::size_t>(16, 11)},
        {0xA5, {11, 11, 22, 11, 11, 22, 22, 11, 11, 22, 11, 11}},
    };
    for (const auto& c : cases) {
        BiphaseModulator modulator;
        const auto cells = cellsOf(modulate(modulator, {c.byte}));
        std::vector<std::size_t> lengths;
        int sign = -1; // the phase starts at 1, so the first cell flips to negative
        for (const auto& cell : cells) {
            lengths.push_back(cell.length);
            EXPECT_EQ(cell.sign, sign) << std::hex << int(c.byte);
            sign = -sign;
        }
        EXPECT_EQ(lengths, c.lengths) << std::hex << int(c.byte);
    }
}

TEST(BiphaseModulatorTest, CellsHaveHalfAmplitudeEdges) {
    BiphaseModulator modulator;
    const auto samples = modulate(modulator, {0x00});
    std::vector<int16_t> first(samples.begin(), samples.begin() + 22);
    std::vector<int16_t> expected(22, -32000);
    expected.front() = expected.back() = -16000;
    EXPECT_EQ(first, expected);
    EXPECT_EQ(samples[22], 16000);
    EXPECT_EQ(samples[23], 32000);
}

TEST(BiphaseModulatorTest, PhaseCarriesOverFromByteToByte) {
    BiphaseModulator modulator;
    const auto first = modulate(modulator, {0x01}); // 7 full cells and two halves: 9 flips
    // Nine flips are an odd number, so the phase goes from 1 to 0 and the next byte starts
    // positive.
    EXPECT_EQ(modulator.phase(), 0);
    const auto second = modulate(modulator, {0x00});
    EXPECT_GT(second.front(), 0);
    EXPECT_LT(first.back(), 0);
}

TEST(BiphaseModulatorTest, RefusesAnOutputThatCannotHoldEveryByte) {
    BiphaseModulator modulator;
    std::array<uint8_t, 2> bytes{1, 2};
    // One sample short of the 352 needed. The filler 7 shows that a refusal writes nothing, and
    // the phase stays as it was.
    std::vector<int16_t> out(2 * 176 - 1, 7);
    EXPECT_EQ(modulator.encode(bytes, out), 0u);
    EXPECT_EQ(out, std::vector<int16_t>(2 * 176 - 1, 7));
    EXPECT_EQ(modulator.phase(), 1);
}

} // namespace
} // namespace payment
