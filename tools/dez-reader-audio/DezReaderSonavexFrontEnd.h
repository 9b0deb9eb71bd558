#pragma once

#include "platform/audio/DuplexStream.h"
#include "platform/foundation/Result.h"
#include "tools/dez-reader-audio/SonavexReaderCodec.h"
#include "tools/dez-reader-sim/DezReader.h"

#include <memory>
#include <mutex>

namespace dezsim {

// The simulated reader on the reader end of an audio cable, speaking the Sonavex modem. A wake
// tone (a continuous tone longer than any modem burst) wakes an asleep reader.
// The stream's callbacks may allocate and lock: this stands in for a device.
class DezReaderSonavexFrontEnd {
public:
    DezReaderSonavexFrontEnd(DezReader& reader, std::shared_ptr<platform::audio::AudioBackend> end);
    ~DezReaderSonavexFrontEnd();

    platform::Result<void> start();
    void stop();

    // Frames heard from the host, and wake tones heard.
    int heardMessages() const;
    int wakeTones() const;
    // Nothing queued or being sent.
    bool isQuiet() const;
    // Sends digits as they are (tests of the host's receiver).
    void sendDigits(const platform::Bytes& bytes);

private:
    void heard(const platform::Bytes& bytes);

    DezReader& reader_;
    std::shared_ptr<platform::audio::AudioBackend> end_;
    std::unique_ptr<platform::audio::DuplexStream> stream_;

    mutable std::mutex mutex_;
    SonavexReaderTransmitter transmitter_;
    SonavexReaderReceiver receiver_;
    int wakeTones_ = 0;
    std::vector<float> mono_;
};

} // namespace dezsim
