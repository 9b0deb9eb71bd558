#pragma once

#include "platform/foundation/Bytes.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace dezsim {

// The reader's end of the Sonavex modem, matching the host's signal graph (3 ms tone and 1 ms
// gap per host burst, 3 ms reader symbols).
//
// Reader to host: each byte as four base-4 digits, least significant first, framed by a marker.
// A symbol is a tone of the class's period (22, 14, 11, 8 samples; the marker 6) lasting whole
// periods until the host's symbol clock has passed its symbol length at a crossing, and then
// 1 ms of silence.
class SonavexReaderTransmitter {
public:
    static constexpr float kAmplitude = 0.8f;
    static constexpr size_t kGap = 44;

    explicit SonavexReaderTransmitter(int hostSymbolLength);

    static std::string digitsOf(const platform::Bytes& bytes);
    void queue(const platform::Bytes& bytes);
    // Fills mono samples; silence when nothing is queued.
    void render(float* out, size_t frames);
    bool isTransmitting() const { return position_ < samples_.size(); }

private:
    void appendSymbol(int period);

    const int hostSymbolLength_;
    std::vector<float> samples_;
    size_t position_ = 0;
};

// Host to reader: bursts of T tone and G silence samples on a fixed grid from the leading
// marker; a burst's cycles tell the octal digit (d + 2 cycles, 10 for 7), the marker has many.
class SonavexReaderReceiver {
public:
    using Delivery = std::function<void(const platform::Bytes&)>;

    SonavexReaderReceiver(int toneLength, int gapLength, Delivery delivery);

    void process(const float* in, size_t frames, size_t stride);
    // A continuous tone longer than any host burst was heard since the last call.
    bool takeWakeTone();
    int messages() const { return messages_; }

private:
    void sample(float x);
    void endOfWindow();
    void listenForWake(float x);

    const int toneLength_;
    const int gapLength_;
    Delivery delivery_;
    bool hunting_ = true;
    int position_ = 0;
    int changes_ = 0;
    int lastSign_ = 0;
    float peak_ = 0;
    std::string digits_;
    int messages_ = 0;
    size_t soundRun_ = 0;
    size_t silentRun_ = 0;
    bool wakeTone_ = false;
};

} // namespace dezsim
