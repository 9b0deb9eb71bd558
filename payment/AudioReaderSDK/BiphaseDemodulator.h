#pragma once

#include "payment/AudioReaderSDK/ReceiveBuffer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace payment {

// Turns biphase-mark samples back into bytes. Samples are smoothed, sliced into levels against a
// threshold that follows the loudest signal seen, and collected into runs of equal level; runs
// shorter than a cell are half cells (1 bits). A byte is decoded as soon as its runs are
// complete, so a burst of any length passes through the fixed buffers. A burst ends after 45
// quiet samples within one block; its bytes are then handed over through the delivery
// callback, and earlier whenever more than 64 are waiting. Works in fixed arrays with integer
// arithmetic and allocates nothing, so it can run on an audio thread; the same class serves the
// reader's end of the jack.
class BiphaseDemodulator {
public:
    // Bytes are taken as soon as their runs are complete: a byte needs at most 16 runs, and one
    // more is the run being measured.
    static constexpr std::size_t runCapacity = 64;
    static constexpr int quietSamplesEndingBurst = 45;
    static constexpr std::size_t deliverAbove = 64;
    static constexpr int halfCellBelow = 16;
    static constexpr int initialPeak = 1000;
    static constexpr int thresholdFloor = 500;
    static constexpr uint8_t longestRun = 255;

    // Called on the demodulating thread when received bytes are due; it reads them from
    // receiveBuffer(). Set it before the first block.
    using Delivery = std::function<void()>;

    explicit BiphaseDemodulator(Delivery deliver = {}) : deliver_(std::move(deliver)) {}

    void setDelivery(Delivery deliver) { deliver_ = std::move(deliver); }

    // Demodulates one input block. The quiet count starts again with every block, so blocks of
    // fewer than 45 samples never end a burst: feed whole input buffers (441 frames).
    void process(std::span<const int16_t> samples);

    // The threshold and peak fall back to the floor, as when the jack is emptied.
    void resetThreshold();

    int threshold() const { return threshold_; }
    int peak() const { return peak_; }

    ReceiveBuffer& receiveBuffer() { return received_; }
    const ReceiveBuffer& receiveBuffer() const { return received_; }

private:
    int16_t smooth(int16_t sample);
    void followPeak(int magnitude);
    void quietSample(int& quiet);
    void levelSample(int level);
    void growRun();
    // Mid-burst only bytes whose runs are all complete are taken; at its end, the rest too.
    void decodePulses(bool burstEnded);
    bool decodeByte(bool burstEnded);
    void dropRuns(std::size_t count);
    void deliver();

    Delivery deliver_;
    ReceiveBuffer received_;
    int16_t a_ = 0;
    int16_t b_ = 0;
    int16_t c_ = 0;
    int peak_ = initialPeak;
    int threshold_ = thresholdFloor;
    int lastLevel_ = 0;
    std::size_t runIndex_ = 0;
    std::array<uint8_t, runCapacity> runLengths_{};
    std::array<int8_t, runCapacity> runLevels_{};
};

} // namespace payment
