/*
 * Recovers bytes from the spacing of polarity changes in one channel. When a sample makes an edge,
 * handleEdge passes the interval since the last one, in thousandths of a sample, to the step for
 * the current state. Calibration measures half a bit cell, a long interval then marks a start bit,
 * and ten cells make a byte. Enough idle edges or an expired timer lead to reset(), which delivers
 * the message and returns to calibration.
 */
#include "payment/ReaderManager/PinPlusReader/transports/audio/KLVManchesterReceiver.h"

#include <cstdint>
#include <numeric>

namespace payment {

namespace {

constexpr float kIgnoreBelow = 0.11f;
constexpr float kEdgeLevel = 0.2f;
constexpr uint32_t kLongestCalibrationInterval = 150000;
// Past this many samples every later interval is "very long" alike; the float count would
// otherwise stop growing, and its thousandths would overflow 32 bits.
constexpr float kLongestCount = 4000000.0f;

} // namespace

KLVManchesterReceiver::KLVManchesterReceiver(Delivery delivery, size_t capacity)
    : delivery_(std::move(delivery)), message_(capacity) {}

void KLVManchesterReceiver::process(const float* samples, size_t count, size_t stride) {
    for (size_t i = 0; i < count; ++i) {
        processSample(samples[i * stride]);
    }
}

void KLVManchesterReceiver::processSample(float x) {
    if (samplesSinceEdge_ < kLongestCount) {
        samplesSinceEdge_ += 1;
    }
    if (silenceArmed_ && ++silenceCounter_ > silenceLimit_) {
        reset();
    }
    if (!(x <= -kIgnoreBelow || x >= kIgnoreBelow)) {
        return;
    }
    bool rising;
    // The two levels give hysteresis: once high, the line must go below -0.2 to count as low, and
    // then reach 0.2 to count as high, so ripple in between makes no edge.
    if (high_ && x < -kEdgeLevel) {
        rising = false;
    } else if (!high_ && x >= kEdgeLevel) {
        rising = true;
    } else {
        return;
    }
    high_ = rising;
    auto interval = static_cast<uint32_t>(samplesSinceEdge_ * 1000);
    samplesSinceEdge_ = 0;
    handleEdge(rising, interval);
}

bool KLVManchesterReceiver::fits(uint64_t value, uint32_t interval) const {
    // For a value of 6000 this accepts intervals from about 4616 to 8571, so with six samples per
    // cell a whole cell (6000) fits and a half cell (3000) does not.
    double x = static_cast<double>(value);
    return 0.7 * interval <= x && x <= 1.3 * interval;
}

void KLVManchesterReceiver::handleEdge(bool rising, uint32_t interval) {
    switch (state_) {
    case Calibrating:
        calibrateBitPeriod(rising, interval);
        break;
    case WaitingForStartBit:
        if (fits(2ull * halfPeriod_, interval)) {
            startBit();
        }
        if (started_ && ++idleEdges_ >= kIdleEdgesToDeliver) {
            reset();
        }
        break;
    case CollectingBits:
        collectBit(interval);
        break;
    case MiddleOfCell:
        bits_[bitCount_] = bits_[bitCount_ - 1];
        ++bitCount_;
        state_ = CollectingBits;
        break;
    }
}

void KLVManchesterReceiver::calibrateBitPeriod(bool rising, uint32_t interval) {
    if (!rising) {
        lastFallingInterval_ = interval;
        return;
    }
    if (interval > kLongestCalibrationInterval) {
        return;
    }
    if (++calibrationCount_ <= kIgnoredCalibrationEdges) {
        return;
    }
    window_[windowNext_] = uint64_t{lastFallingInterval_} + interval;
    windowNext_ = (windowNext_ + 1) % window_.size();
    uint32_t previous = halfPeriod_;
    uint64_t sum = std::accumulate(window_.begin(), window_.end(), uint64_t{0});
    // A falling and a rising interval together span one preamble cell, so five such sums span ten
    // half cells. At six samples per cell that is (30000 + 5) / 10 = 3000; the 5 rounds to
    // nearest. The lock needs 21 rising edges and two successive results within 2 percent.
    halfPeriod_ = static_cast<uint32_t>((sum + 5) / 10);
    if (calibrationCount_ >= kLockingEdges && 0.98 * halfPeriod_ <= previous &&
        previous <= 1.02 * halfPeriod_) {
        state_ = WaitingForStartBit;
        armSilenceTimer(kLockedSilenceLimit);
        started_ = false;
        idleEdges_ = 0;
    }
}

void KLVManchesterReceiver::collectBit(uint32_t interval) {
    if (bitCount_ == bits_.size()) {
        completeByte(interval);
        return;
    }
    if (fits(halfPeriod_, interval)) {
        state_ = MiddleOfCell;
        return;
    }
    // A whole cell without a middle edge means the bit differs from the previous one; startBit()
    // has set bits_[0], so there is one to compare with.
    bits_[bitCount_] = bits_[bitCount_ - 1] ^ 1;
    ++bitCount_;
}

void KLVManchesterReceiver::completeByte(uint32_t interval) {
    uint8_t byte = 0;
    for (size_t i = 1; i <= 8; ++i) {
        byte = static_cast<uint8_t>(byte << 1 | bits_[i]);
    }
    // A message longer than the buffer cannot be a frame of ours; it is dropped whole rather
    // than delivered cut.
    if (messageLength_ < message_.size()) {
        message_[messageLength_++] = byte;
    } else {
        overflowed_ = true;
    }
    bitCount_ = 0;
    state_ = WaitingForStartBit;
    // The timer counts samples from the last finished byte, and edges do not restart it. A half
    // period of 3000 gives 200 samples, about 33 cells of six, while the next byte with its gap
    // takes about 12.
    armSilenceTimer(halfPeriod_ / 15);
    started_ = true;
    idleEdges_ = 0;
    if (fits(2ull * halfPeriod_, interval)) {
        startBit();
    }
}

void KLVManchesterReceiver::startBit() {
    bits_[0] = 0;
    bitCount_ = 1;
    state_ = CollectingBits;
    started_ = true;
}

void KLVManchesterReceiver::armSilenceTimer(uint32_t limit) {
    silenceArmed_ = true;
    silenceCounter_ = 0;
    silenceLimit_ = limit;
}

void KLVManchesterReceiver::reset() {
    if (overflowed_) {
        ++droppedMessages_;
    } else if (messageLength_ > 0 && delivery_) {
        delivery_(message_.data(), messageLength_);
    }
    overflowed_ = false;
    messageLength_ = 0;
    halfPeriod_ = 0;
    calibrationCount_ = 0;
    window_.fill(0);
    windowNext_ = 0;
    bitCount_ = 0;
    state_ = Calibrating;
    silenceArmed_ = false;
}

} // namespace payment
