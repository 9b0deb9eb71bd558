#include "payment/AudioReaderSDK/BiphaseDemodulator.h"

#include <algorithm>
#include <cstdlib>

namespace payment {

namespace {

int16_t average(int16_t x, int16_t y) {
    return static_cast<int16_t>((x + y) / 2);
}

} // namespace

void BiphaseDemodulator::process(std::span<const int16_t> samples) {
    int quiet = 0;
    for (const int16_t x : samples) {
        const int16_t c = smooth(x);
        followPeak(std::abs(static_cast<int>(c)));
        const int level = c > threshold_ ? 1 : (c < -threshold_ ? -1 : 0);
        if (level == 0) {
            quietSample(quiet);
        } else {
            levelSample(level);
            quiet = 0;
        }
    }
}

void BiphaseDemodulator::resetThreshold() {
    peak_ = thresholdFloor;
    threshold_ = thresholdFloor;
}

int16_t BiphaseDemodulator::smooth(int16_t sample) {
    a_ = average(a_, sample);
    b_ = average(b_, a_);
    c_ = average(c_, b_);
    return c_;
}

void BiphaseDemodulator::followPeak(int magnitude) {
    if (magnitude <= peak_)
        return;
    peak_ = magnitude;
    threshold_ = std::max(peak_ * 25 / 100, thresholdFloor);
}

void BiphaseDemodulator::quietSample(int& quiet) {
    growRun();
    if (quiet < quietSamplesEndingBurst - 1) {
        ++quiet;
        return;
    }
    if (runIndex_ != 0) {
        decodePulses(true);
        runIndex_ = 0;
    }
    if (received_.count() > 0)
        deliver();
    quiet = 0;
    lastLevel_ = 0;
}

void BiphaseDemodulator::levelSample(int level) {
    if (lastLevel_ == 0) {
        runIndex_ = 0;
        runLengths_[0] = 0;
        runLevels_[0] = static_cast<int8_t>(level);
    } else if (level != lastLevel_) {
        ++runIndex_;
        runLengths_[runIndex_] = 0;
        runLevels_[runIndex_] = static_cast<int8_t>(level);
        decodePulses(false);
        if (received_.count() > deliverAbove)
            deliver();
    }
    growRun();
    lastLevel_ = level;
}

// Lengths saturate: only "shorter than a cell" matters, and a wrapped length of a long quiet
// stretch would turn it into a half cell.
void BiphaseDemodulator::growRun() {
    uint8_t& length = runLengths_[runIndex_];
    if (length < longestRun)
        ++length;
}

void BiphaseDemodulator::decodePulses(bool burstEnded) {
    while (decodeByte(burstEnded)) {
    }
}

// Forms one byte from the front runs and drops them; false when the runs are used up. Each of
// the first seven bits needs a further run after it, so a byte ending in a 0 cell waits for one
// more level change. Mid-burst the current run (the last) is still growing: a byte whose last
// half cell would be that run waits for the next change.
bool BiphaseDemodulator::decodeByte(bool burstEnded) {
    std::size_t i = 0;
    unsigned byte = 0;
    for (int bit = 0; bit < 8; ++bit) {
        byte <<= 1;
        if (runLevels_[i] == 0) {
            runIndex_ = 0;
            return false;
        }
        if (runLengths_[i] < halfCellBelow) {
            byte |= 1;
            i += 2;
        } else {
            i += 1;
        }
        if (bit < 7 && i >= runIndex_)
            return false;
    }
    if (!burstEnded && i > runIndex_)
        return false;
    received_.append(static_cast<uint8_t>(byte));
    dropRuns(std::min(i, runIndex_));
    return true;
}

void BiphaseDemodulator::dropRuns(std::size_t count) {
    const std::size_t kept = runIndex_ - count + 1;
    std::copy_n(runLengths_.begin() + static_cast<std::ptrdiff_t>(count), kept,
                runLengths_.begin());
    std::copy_n(runLevels_.begin() + static_cast<std::ptrdiff_t>(count), kept, runLevels_.begin());
    runIndex_ -= count;
}

void BiphaseDemodulator::deliver() {
    if (deliver_)
        deliver_();
}

} // namespace payment
