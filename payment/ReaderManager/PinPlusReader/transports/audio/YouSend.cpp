/*
 * Turns queued digit strings into tone samples, one table of samples after another. dsp builds the
 * tables and must succeed before setMessage accepts anything; setMessage then copies a string into
 * a ring of slots, and perform plays it on the audio thread, asking choose for the next table
 * whenever one runs out. Producer and audio thread hand slots over through the atomic counters
 * written_ and read_. The message "12" plays as marker, tone 1, tone 2, marker, and then
 * MessageSent is posted.
 */
#include "payment/ReaderManager/PinPlusReader/transports/audio/YouSend.h"

#include "payment/ReaderManager/PinPlusReader/KLVReaderError.h"

#include <algorithm>
#include <cmath>

namespace payment {

namespace {

constexpr double kTwoPi = 6.28318;
// One period of the marker tone, about 19 kHz.
constexpr double kMarkerPeriodSeconds = 5.2632e-5;

// Rounds down to whole samples: 2.5 ms at 44100 gives 110.25, so 110.
int samplesFor(float milliseconds, int rate) {
    return static_cast<int>(static_cast<double>(milliseconds * static_cast<float>(rate)) / 1000.0);
}

int cyclesOf(int digit) {
    return digit == 7 ? 10 : digit + 2;
}

// The gap needs no work of its own, since the table starts as zeros and only the first `tone`
// entries are written.
std::vector<float> burst(int tone, int gap, double step, double (*wave)(double)) {
    std::vector<float> table(static_cast<size_t>(tone + gap), 0.0f);
    auto w = static_cast<float>(step);
    for (int i = 0; i < tone; ++i) {
        table[static_cast<size_t>(i)] = static_cast<float>(wave(w * static_cast<float>(i)));
    }
    return table;
}

} // namespace

YouSend::YouSend(float toneMilliseconds, float gapMilliseconds)
    : toneMilliseconds_(toneMilliseconds), gapMilliseconds_(gapMilliseconds) {}

void YouSend::dsp(float sampleRate) {
    // Once ready_ is set the audio thread may hold pointers into these tables, so they are not
    // rebuilt. A call that returned early for an unusable length leaves ready_ false, and a later
    // call can still build them.
    if (ready_.load()) {
        return;
    }
    int rate = static_cast<int>(sampleRate);
    toneLength_ = samplesFor(toneMilliseconds_, rate);
    gapLength_ = samplesFor(gapMilliseconds_, rate);
    if (toneLength_ <= 0 || gapLength_ < 0) {
        return;
    }
    for (int digit = 0; digit < 8; ++digit) {
        // Dividing by the tone length fits a whole number of cycles into the burst, whatever the
        // sample rate.
        digits_[static_cast<size_t>(digit)] =
            burst(toneLength_, gapLength_, cyclesOf(digit) * kTwoPi / toneLength_,
                  [](double x) { return std::sin(x); });
    }
    marker_ = burst(toneLength_, gapLength_, kTwoPi / (rate * kMarkerPeriodSeconds),
                    [](double x) { return std::cos(x); });
    // Stored last: setMessage refuses until it is set, so no message can reach perform before the
    // tables are complete.
    ready_.store(true);
}

platform::Result<void> YouSend::setMessage(std::string_view digits) {
    if (!ready_.load()) {
        return platform::Error(kKLVReaderDomainIdentifier, KLVReaderErrorTransportFailure,
                               signalPostText(SignalPost::NeedDsp, 0));
    }
    if (digits.size() > kMaxDigits) {
        return platform::Error(kKLVReaderDomainIdentifier, KLVReaderErrorTransportFailure,
                               "yousend~: message of " + std::to_string(digits.size()) +
                                   " digits, at most " + std::to_string(kMaxDigits));
    }
    std::lock_guard lock(producer_);
    size_t written = written_.load(std::memory_order_relaxed);
    // The counters only count up and are reduced modulo kSlots when indexing, so their difference
    // is the number of waiting messages. The acquire load makes sure the audio thread is done with
    // a slot before it is filled again.
    if (written - read_.load(std::memory_order_acquire) >= kSlots) {
        return platform::Error(kKLVReaderDomainIdentifier, KLVReaderErrorTransportFailure,
                               "yousend~: send queue full");
    }
    Slot& slot = slots_[written % kSlots];
    std::copy(digits.begin(), digits.end(), slot.digits.begin());
    slot.length = digits.size();
    // Publishes the slot, so it must follow the copy and the length.
    written_.store(written + 1, std::memory_order_release);
    return {};
}

bool YouSend::isSending() const {
    // A message leaves the queue before its trailing marker plays; playing_ covers that last
    // burst.
    return playing_.load() || written_.load() != read_.load();
}

void YouSend::discard() {
    std::lock_guard lock(producer_);
    read_.store(written_.load());
    table_ = nullptr;
    position_ = 0;
    index_ = 0;
    markerChosen_ = false;
    endsMessage_ = false;
    playing_.store(false);
}

const YouSend::Slot* YouSend::head() const {
    size_t read = read_.load(std::memory_order_relaxed);
    if (read == written_.load(std::memory_order_acquire)) {
        return nullptr;
    }
    return &slots_[read % kSlots];
}

void YouSend::popHead() {
    read_.store(read_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    index_ = 0;
}

void YouSend::perform(float* out, size_t frames, size_t stride, SignalOutlet& outlet) {
    for (size_t frame = 0; frame < frames; ++frame) {
        float sample = 0.0f;
        if (table_ && position_ < table_->size()) {
            sample = (*table_)[position_++];
        } else {
            // Tested before choose, which clears table_. The post therefore comes one sample after
            // the trailing marker and its gap have ended.
            if (table_ && endsMessage_) {
                endsMessage_ = false;
                outlet.post(SignalPost::MessageSent, 0);
            }
            choose(outlet);
            if (table_) {
                sample = (*table_)[0];
                position_ = 1;
            }
        }
        playing_.store(table_ != nullptr, std::memory_order_relaxed);
        out[frame * stride] = sample;
    }
}

void YouSend::choose(SignalOutlet& outlet) {
    table_ = nullptr;
    const Slot* message = head();
    // An empty message ends here at once and plays as a single marker, or as two if no marker has
    // just been played for it.
    if (message && index_ >= message->length) {
        finishMessage();
        return;
    }
    if (!message) {
        return;
    }
    // markerChosen_ keeps the marker from being picked again while index_ is still 0.
    if (index_ == 0 && !markerChosen_) {
        table_ = &marker_;
        markerChosen_ = true;
        return;
    }
    // An unknown character is played as one sample of silence: the digits after it keep the
    // timing the modem's wire format gives them.
    const char symbol = message->digits[index_++];
    if (symbol >= '0' && symbol <= '7') {
        table_ = &digits_[static_cast<size_t>(symbol - '0')];
        markerChosen_ = false;
        return;
    }
    outlet.post(SignalPost::UnknownSymbol, symbol);
}

void YouSend::finishMessage() {
    popHead();
    table_ = &marker_;
    endsMessage_ = true;
    // The trailing marker leads the next message when one is already waiting.
    markerChosen_ = head() != nullptr;
}

} // namespace payment
