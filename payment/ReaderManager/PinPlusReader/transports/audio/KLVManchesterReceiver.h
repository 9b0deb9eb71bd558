#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace payment {

// The receiving half of the Manchester modem as plain signal processing. It measures the bit
// period from a message's preamble, then turns the intervals between polarity changes back into
// bytes, and hands a whole message over once the line has gone idle or silent. It allocates
// nothing and takes no lock: it runs on the real-time audio thread.
// Not thread-safe: one thread feeds it.
class KLVManchesterReceiver {
public:
    static constexpr size_t kMessageCapacity = 2048;
    static constexpr uint32_t kIgnoredCalibrationEdges = 5;
    static constexpr uint32_t kLockingEdges = 21;
    static constexpr int kIdleEdgesToDeliver = 15;
    static constexpr uint32_t kLockedSilenceLimit = 10000;

    enum State { Calibrating = 0, WaitingForStartBit = 1, MiddleOfCell = 2, CollectingBits = 3 };

    // Called on the feeding thread with each whole message; the bytes are valid during the call.
    using Delivery = std::function<void(const uint8_t* bytes, size_t length)>;

    // The buffer is made here, once; a smaller capacity than the modem's serves tests.
    explicit KLVManchesterReceiver(Delivery delivery, size_t capacity = kMessageCapacity);

    // Samples of one channel, `stride` floats apart.
    void process(const float* samples, size_t count, size_t stride = 1);
    void processSample(float sample);

    State state() const { return state_; }
    // Half the bit period in thousandths of a sample, once measured.
    uint32_t halfPeriod() const { return halfPeriod_; }
    // Messages longer than the buffer, dropped whole.
    uint64_t droppedMessages() const { return droppedMessages_; }

private:
    void handleEdge(bool rising, uint32_t interval);
    void calibrateBitPeriod(bool rising, uint32_t interval);
    void collectBit(uint32_t interval);
    void completeByte(uint32_t interval);
    void startBit();
    void armSilenceTimer(uint32_t limit);
    void reset();
    bool fits(uint64_t value, uint32_t interval) const;

    Delivery delivery_;

    bool high_ = false;
    float samplesSinceEdge_ = 0;

    State state_ = Calibrating;
    uint32_t halfPeriod_ = 0;
    uint64_t calibrationCount_ = 0;
    std::array<uint64_t, 5> window_{};
    size_t windowNext_ = 0;
    uint32_t lastFallingInterval_ = 0;

    std::array<uint8_t, 10> bits_{};
    size_t bitCount_ = 0;

    std::vector<uint8_t> message_;
    size_t messageLength_ = 0;
    bool overflowed_ = false;
    uint64_t droppedMessages_ = 0;

    bool started_ = false;
    int idleEdges_ = 0;
    bool silenceArmed_ = false;
    uint32_t silenceCounter_ = 0;
    uint32_t silenceLimit_ = 0;
};

} // namespace payment
