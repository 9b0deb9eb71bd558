#pragma once

#include "payment/AudioReaderSDK/BiphaseDemodulator.h"
#include "payment/AudioReaderSDK/BiphaseModulator.h"
#include "platform/audio/DuplexStream.h"
#include "platform/foundation/Bytes.h"
#include "tools/audio-reader-sim/AudioReader.h"
#include "tools/audio-reader-sim/CarrierEndEdge.h"
#include "tools/audio-reader-sim/WakeToneDetector.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace ascsim {

// The reader on the jack: its audio front end on one end of a sample loopback (the device end),
// around the reader logic. It hears the wake tone on the raw samples, demodulates the host's
// frames with the same biphase modem the host uses, and plays the reader's frames back, each
// burst closed with a half cell so the host can complete its last byte. All audio work runs on
// the thread that drives the loopback.
class AudioReaderSim {
public:
    explicit AudioReaderSim(std::shared_ptr<platform::audio::AudioBackend> jack);
    ~AudioReaderSim();
    AudioReaderSim(const AudioReaderSim&) = delete;
    AudioReaderSim& operator=(const AudioReaderSim&) = delete;

    platform::Result<void> start();
    void stop();

    AudioReader& reader() { return reader_; }

    // Plays bytes as one burst of the reader's, unasked (a SYN while it works, a test pattern).
    void transmit(const platform::Bytes& bytes);
    // The reader lost power with the jack: it stops playing and forgets what it was hearing.
    void powerDown();
    bool isTransmitting() const;
    size_t wakeTonesHeard() const { return wakeTones_; }

private:
    void input(std::span<const int16_t> samples);
    void output(std::span<int16_t> samples);
    void delivered();
    void queue(const std::vector<platform::Bytes>& frames);

    AudioReader reader_;
    std::shared_ptr<platform::audio::AudioBackend> jack_;
    std::unique_ptr<platform::audio::DuplexStream> stream_;
    WakeToneDetector wakeTone_;
    payment::BiphaseDemodulator demodulator_;
    CarrierEndEdge edge_;
    std::atomic<size_t> wakeTones_{0};

    mutable std::mutex outMutex_;
    payment::BiphaseModulator modulator_;
    std::vector<int16_t> out_;
    size_t played_ = 0;
};

} // namespace ascsim
