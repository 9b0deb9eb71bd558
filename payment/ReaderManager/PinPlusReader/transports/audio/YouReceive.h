#pragma once

#include "payment/ReaderManager/PinPlusReader/transports/audio/SignalOutlet.h"

#include <array>
#include <cstddef>

namespace payment {

// The Sonavex receiver: counts the periods of the reader's tones between zero crossings, votes
// each symbol to one of five tone classes (the digits 0 to 3 and the marker that starts and
// ends a message) and sends each message's digits out as one symbol.
class YouReceive {
public:
    struct ToneClass {
        char label;
        int period;
        int shortest;
        int longest;
    };
    static constexpr std::array<ToneClass, 5> kToneClasses{{
        {'0', 22, 16, 27},
        {'1', 14, 13, 15},
        {'2', 11, 10, 12},
        {'3', 8, 8, 9},
        {'4', 6, 5, 7},
    }};
    static constexpr int kMarkerRow = 4;
    static constexpr size_t kBufferSize = 8220;
    static constexpr size_t kMaxBlock = kBufferSize - 1;
    static constexpr size_t kMaxPeriods = 20;
    static constexpr const char* kTestSymbol = "22ffee55aa";

    // Symbol length in milliseconds; the second argument is taken and not used.
    explicit YouReceive(float symbolMilliseconds, float unused = 0);

    // The row whose accepted range holds the period, or -1.
    static int rowOf(int period);
    // Most votes win; equal votes go to the higher row (the shorter period).
    static int vote(const int* periods, size_t count);

    // False, with the vector-size line posted, for a block the receiver cannot take: it then
    // stays out of the chain and hears nothing.
    bool dsp(float sampleRate, size_t blockSize, SignalOutlet& outlet);
    int symbolLength() const { return symbolLength_; }
    bool inChain() const { return inChain_; }

    void bang(SignalOutlet& outlet);
    // Audio thread: `frames` samples, read every `stride` floats.
    void perform(const float* in, size_t frames, size_t stride, SignalOutlet& outlet);

private:
    void sample(float x, SignalOutlet& outlet);
    void classify(SignalOutlet& outlet);
    void emit(int row, SignalOutlet& outlet);
    void drop(SignalOutlet& outlet);
    void goIdle();
    void resetGate();

    const float symbolMilliseconds_;
    int sampleRate_ = 0;
    int symbolLength_ = 0;
    bool inChain_ = false;

    float minimum_ = 1.0f;
    float maximum_ = -1.0f;
    float previous_ = 0.0f;
    int reference_ = 0;
    int previousDirection_ = 0;
    bool started_ = false;
    bool idle_ = true;
    long clock_ = 0;
    long periodCounter_ = 0;
    std::array<int, kMaxPeriods> periods_{};
    size_t periodCount_ = 0;
    bool emitted_ = false;
    bool inMessage_ = false;
    std::array<char, kBufferSize> buffer_{};
    size_t length_ = 0;
};

} // namespace payment
