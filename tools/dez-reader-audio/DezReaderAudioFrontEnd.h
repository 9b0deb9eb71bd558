#pragma once

#include "payment/ReaderManager/PinPlusReader/transports/audio/KLVManchesterReceiver.h"
#include "payment/ReaderManager/PinPlusReader/transports/audio/KLVManchesterTransmitter.h"
#include "platform/audio/DuplexStream.h"
#include "platform/foundation/Bytes.h"
#include "platform/foundation/Result.h"
#include "tools/dez-reader-sim/DezReader.h"

#include <deque>
#include <memory>
#include <mutex>

namespace dezsim {

// What the audio line between phone and reader carries. A line too poor for a speed garbles
// what is sent faster than it can carry; the numbers are the fastest dividers that get through.
struct AudioLine {
    int fastestHostDivider = 4;   // host to reader
    int fastestReaderDivider = 4; // reader to host
};

// The simulated reader on the reader end of an audio cable: it speaks the Manchester modem,
// sending at the speed the host last set with the communication parameters.
// The stream's callbacks run on whatever thread drives the cable; they may allocate and lock,
// as this is a stand-in for a device, not the host's real-time code.
class DezReaderAudioFrontEnd {
public:
    static constexpr int kInitialDivider = 8;

    DezReaderAudioFrontEnd(DezReader& reader, std::shared_ptr<platform::audio::AudioBackend> end);
    ~DezReaderAudioFrontEnd();

    platform::Result<void> start();
    void stop();

    void setLine(const AudioLine& line);
    // The divider the reader sends with now.
    int divider() const;
    // Messages heard, and those heard too fast for the line (dropped).
    int heardMessages() const;
    int garbledMessages() const;
    // Nothing queued or being sent.
    bool isQuiet() const;

private:
    void heard(const uint8_t* bytes, size_t length);
    void render(float* stereo, size_t frames);
    void followCommunicationParameters();

    DezReader& reader_;
    std::shared_ptr<platform::audio::AudioBackend> end_;
    std::unique_ptr<platform::audio::DuplexStream> stream_;

    mutable std::mutex mutex_;
    AudioLine line_;
    int divider_ = kInitialDivider;
    int heardMessages_ = 0;
    int garbledMessages_ = 0;
    std::deque<platform::Bytes> outgoing_;
    payment::KLVManchesterTransmitter transmitter_;
    payment::KLVManchesterReceiver receiver_;
    std::vector<float> mono_;
};

} // namespace dezsim
