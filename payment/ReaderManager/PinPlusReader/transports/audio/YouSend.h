#pragma once

#include "payment/ReaderManager/PinPlusReader/transports/audio/SignalOutlet.h"
#include "platform/foundation/Result.h"

#include <array>
#include <atomic>
#include <mutex>
#include <string_view>
#include <vector>

namespace payment {

// The Sonavex transmitter: each octal digit becomes a burst of its own tone (digit d has d + 2
// cycles, 7 has 10) and every message is framed by a 19 kHz marker burst; each burst is T
// samples of tone and G of silence. Messages are queued in fixed slots, so that the audio
// thread neither locks nor allocates nor frees.
class YouSend {
public:
    // 2048 frame bytes at three digits a byte.
    static constexpr size_t kMaxDigits = 6144;
    static constexpr size_t kSlots = 4;

    // Tone and gap in milliseconds.
    YouSend(float toneMilliseconds, float gapMilliseconds);

    // Builds the tables at the first call only, with that rate. Not on the audio thread.
    void dsp(float sampleRate);
    int toneLength() const { return toneLength_; }
    int gapLength() const { return gapLength_; }
    const std::vector<float>& digitTable(int digit) const { return digits_[digit]; }
    const std::vector<float>& markerTable() const { return marker_; }

    // Any thread but the audio thread. Refused before dsp ("need dsp on for that !"), when
    // longer than kMaxDigits, or while kSlots messages wait.
    platform::Result<void> setMessage(std::string_view digits);
    // Queued or being played.
    bool isSending() const;
    // Forgets every queued message and the burst being played. Only while no perform runs
    // (the stream is stopped): what was queued for a lost line must not play on the next one.
    void discard();

    // Audio thread: `frames` samples, written every `stride` floats.
    void perform(float* out, size_t frames, size_t stride, SignalOutlet& outlet);

private:
    struct Slot {
        std::array<char, kMaxDigits> digits{};
        size_t length = 0;
    };

    const Slot* head() const;
    void popHead();
    void choose(SignalOutlet& outlet);
    void finishMessage();

    const float toneMilliseconds_;
    const float gapMilliseconds_;
    int toneLength_ = 0;
    int gapLength_ = 0;
    std::array<std::vector<float>, 8> digits_;
    std::vector<float> marker_;
    std::atomic<bool> ready_{false};

    std::mutex producer_;
    std::array<Slot, kSlots> slots_{};
    std::atomic<size_t> written_{0};
    std::atomic<size_t> read_{0};

    // Audio thread only.
    const std::vector<float>* table_ = nullptr;
    size_t position_ = 0;
    size_t index_ = 0;
    bool markerChosen_ = false;
    bool endsMessage_ = false;
    std::atomic<bool> playing_{false};
};

} // namespace payment
