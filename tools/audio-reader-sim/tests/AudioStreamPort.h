#pragma once

#include "payment/AudioReaderSDK/ASCStreamPort.h"
#include "payment/AudioReaderSDK/AudioStream.h"
#include "payment/AudioReaderSDK/AudioStreamPort.h"

#include <atomic>
#include <functional>
#include <memory>

namespace ascsim {

// The driver's port onto the real audio stream, as the app has it, with what the tests watch:
// when a write begins and how many threads wait inside one.
class AudioStreamPort final : public payment::ASCStreamPort {
public:
    AudioStreamPort(platform::audio::AudioSession& session, std::shared_ptr<platform::Clock> clock)
        : port_(std::make_shared<payment::AudioStream>(session, std::move(clock))) {}
    ~AudioStreamPort() override { port_.close(); }

    void open() override { port_.open(); }
    void close() override { port_.close(); }
    int64_t streamStatus() const override { return port_.streamStatus(); }
    void setStreamStatus(int64_t status) override { port_.setStreamStatus(status); }
    void setListener(Listener listener) override { port_.setListener(std::move(listener)); }
    size_t read(std::span<uint8_t> out) override { return port_.read(out); }
    long write(std::span<const uint8_t> bytes) override {
        if (onWrite_) {
            onWrite_();
        }
        ++writers_;
        const long written = port_.write(bytes);
        --writers_;
        return written;
    }
    // Called as a write begins, before its samples are queued.
    void setWriteObserver(std::function<void()> onWrite) { onWrite_ = std::move(onWrite); }
    // Threads inside write(): they wait for the jack to play their samples.
    int writers() const { return writers_.load(); }
    bool sendRawData(std::span<const int16_t> samples) override {
        return port_.sendRawData(samples);
    }

private:
    payment::AudioStreamPort port_;
    std::atomic<int> writers_{0};
    std::function<void()> onWrite_;
};

} // namespace ascsim
