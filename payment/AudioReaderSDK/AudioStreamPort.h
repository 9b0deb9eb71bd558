#pragma once

#include "payment/AudioReaderSDK/ASCStreamPort.h"
#include "payment/AudioReaderSDK/AudioStream.h"

#include <memory>
#include <mutex>

namespace payment {

// The driver's stream in the app: the audio stream over the headset jack, with the driver as
// its delegate.
class AudioStreamPort final : public ASCStreamPort {
public:
    explicit AudioStreamPort(std::shared_ptr<AudioStream> stream);
    ~AudioStreamPort() override;

    void open() override { stream_->open(); }
    void close() override { stream_->close(); }
    int64_t streamStatus() const override;
    void setStreamStatus(int64_t status) override;
    void setListener(Listener listener) override;
    size_t read(std::span<uint8_t> out) override { return stream_->read(out); }
    long write(std::span<const uint8_t> bytes) override { return stream_->write(bytes); }
    bool sendRawData(std::span<const int16_t> samples) override;

private:
    class Relay;

    std::shared_ptr<AudioStream> stream_;
    std::shared_ptr<Relay> relay_;
};

} // namespace payment
