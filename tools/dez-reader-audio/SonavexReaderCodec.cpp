/*
 * Implements the reader's side of the Sonavex modem on plain sample buffers. The transmitter turns
 * bytes into base-4 digits and renders them ahead of time as tones between two markers, which
 * render() then plays out. The receiver works sample by sample: it hunts for sound, cuts what
 * follows into fixed windows, and counts sign changes to tell digits from markers. Wake-tone
 * detection runs beside this on the same samples with its own state. Nothing here locks, so
 * callers must serialize access.
 */
#include "tools/dez-reader-audio/SonavexReaderCodec.h"

#include "payment/ReaderManager/PinPlusReader/transports/audio/Converter.h"
#include "payment/ReaderManager/PinPlusReader/transports/audio/YouReceive.h"

#include <cmath>

namespace dezsim {

namespace {

constexpr float kThreshold = 0.05f;
// More sign changes in a burst than any digit tone (10 cycles) makes: the 19 kHz marker.
constexpr int kMarkerChanges = 30;
// A tone without a silent stretch for this long is no host burst: 30 ms at 44.1 kHz.
constexpr size_t kWakeToneSamples = 1323;
// Shorter than the 1 ms gap between host bursts, so each gap restarts the wake count, while the
// few quiet samples around a tone's zero crossings do not.
constexpr size_t kSilentStretch = 20;

} // namespace

SonavexReaderTransmitter::SonavexReaderTransmitter(int hostSymbolLength)
    : hostSymbolLength_(hostSymbolLength) {}

// Takes two bits at a time from the low end: 0x1B (binary 00011011) gives "3210".
std::string SonavexReaderTransmitter::digitsOf(const platform::Bytes& bytes) {
    std::string digits;
    for (uint8_t byte : bytes) {
        for (int shift = 0; shift < 8; shift += 2) {
            digits.push_back(static_cast<char>('0' + ((byte >> shift) & 3)));
        }
    }
    return digits;
}

void SonavexReaderTransmitter::queue(const platform::Bytes& bytes) {
    // Played samples are dropped only once all are out; until then a new message is appended
    // behind the unplayed ones.
    if (!isTransmitting()) {
        samples_.clear();
        position_ = 0;
    }
    const auto& classes = payment::YouReceive::kToneClasses;
    appendSymbol(classes[payment::YouReceive::kMarkerRow].period);
    for (char digit : digitsOf(bytes)) {
        appendSymbol(classes[static_cast<size_t>(digit - '0')].period);
    }
    appendSymbol(classes[payment::YouReceive::kMarkerRow].period);
}

// With a symbol length of 132 and period 22, six periods are needed to reach 131 samples, and one
// more makes 7 periods or 154 samples.
void SonavexReaderTransmitter::appendSymbol(int period) {
    // The host classifies at the first crossing past its symbol length; one more period makes
    // that crossing the tone's last.
    int periods = 1 + (hostSymbolLength_ - 1 + period - 1) / period;
    // A quarter-sample phase keeps every sample off zero, so crossings fall a period apart.
    for (int i = 0; i < periods * period; ++i) {
        samples_.push_back(kAmplitude *
                           static_cast<float>(std::sin(2 * M_PI * (i + 0.25) / period)));
    }
    samples_.insert(samples_.end(), kGap, 0.0f);
}

void SonavexReaderTransmitter::render(float* out, size_t frames) {
    for (size_t i = 0; i < frames; ++i) {
        out[i] = position_ < samples_.size() ? samples_[position_++] : 0.0f;
    }
}

SonavexReaderReceiver::SonavexReaderReceiver(int toneLength, int gapLength, Delivery delivery)
    : toneLength_(toneLength), gapLength_(gapLength), delivery_(std::move(delivery)) {}

void SonavexReaderReceiver::process(const float* in, size_t frames, size_t stride) {
    for (size_t i = 0; i < frames; ++i) {
        sample(in[i * stride]);
    }
}

bool SonavexReaderReceiver::takeWakeTone() {
    bool heard = wakeTone_;
    wakeTone_ = false;
    return heard;
}

void SonavexReaderReceiver::sample(float x) {
    // Comes before the hunting check, which returns early on quiet samples that the wake detector
    // must also see.
    listenForWake(x);
    if (hunting_) {
        if (std::fabs(x) < kThreshold) {
            return;
        }
        // The first loud sample becomes position 0 of the window grid. Digits left from a frame
        // that broke off are discarded here.
        hunting_ = false;
        position_ = 0;
        digits_.clear();
    }
    if (position_ == 0) {
        changes_ = 0;
        lastSign_ = 0;
        peak_ = 0;
    }
    if (position_ < toneLength_) {
        peak_ = std::max(peak_, std::fabs(x));
        int sign = x > 0 ? 1 : (x < 0 ? -1 : 0);
        // Samples of exactly zero have no sign and are skipped, so a crossing through zero counts
        // once.
        if (sign != 0 && lastSign_ != 0 && sign != lastSign_) {
            ++changes_;
        }
        if (sign != 0) {
            lastSign_ = sign;
        }
    }
    // Judges the window once, when the tone part ends; the gap samples after it only advance the
    // position.
    if (++position_ == toneLength_) {
        endOfWindow();
    }
    if (position_ >= toneLength_ + gapLength_) {
        position_ = 0;
    }
}

void SonavexReaderReceiver::endOfWindow() {
    if (peak_ < kThreshold) {
        hunting_ = true;
        return;
    }
    if (changes_ > kMarkerChanges) {
        // An opening marker finds no digits and merely starts the frame; a closing one delivers
        // them. The message is counted before conversion, so a failed conversion counts but
        // delivers nothing.
        if (!digits_.empty()) {
            ++messages_;
            if (auto bytes = payment::Converter::Inv3HexToBytes(digits_)) {
                delivery_(*bytes);
            }
        }
        digits_.clear();
        return;
    }
    // A tone of n cycles changes sign 2n - 1 times, and one missed change gives the same result: 5
    // or 4 changes make 3 cycles, digit 1. Counts that fit no digit, such as 9 cycles, abandon the
    // frame.
    int cycles = (changes_ + 2) / 2;
    if (cycles >= 2 && cycles <= 8) {
        digits_.push_back(static_cast<char>('0' + cycles - 2));
    } else if (cycles == 10) {
        digits_.push_back('7');
    } else {
        hunting_ = true;
    }
}

void SonavexReaderReceiver::listenForWake(float x) {
    if (std::fabs(x) < 0.01f) {
        if (++silentRun_ >= kSilentStretch) {
            soundRun_ = 0;
        }
        return;
    }
    silentRun_ = 0;
    // Testing for equality raises the flag once per tone, however long it lasts.
    if (++soundRun_ == kWakeToneSamples) {
        wakeTone_ = true;
    }
}

} // namespace dezsim
