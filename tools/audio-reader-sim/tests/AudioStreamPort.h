#pragma once

#include "payment/AudioReaderSDK/ASCStreamPort.h"
#include "payment/AudioReaderSDK/AudioStream.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace ascsim {

// Puts the driver on the real audio stream: the stream's events reach the driver's listener,
// reads, writes and the wake tone go to the stream unchanged.
class AudioStreamPort final : public payment::ASCStreamPort {
public:
    AudioStreamPort(platform::audio::AudioSession& session, std::shared_ptr<platform::Clock> clock)
        : stream_(session, std::move(clock)) {
        stream_.setDelegate(relay_);
    }
    ~AudioStreamPort() override { stream_.close(); }

    void open() override { stream_.open(); }
    void close() override { stream_.close(); }
    int64_t streamStatus() const override { return static_cast<int64_t>(stream_.streamStatus()); }
    void setStreamStatus(int64_t status) override {
        stream_.setStreamStatus(static_cast<payment::StreamStatus>(status));
    }
    void setListener(Listener listener) override { relay_->setListener(std::move(listener)); }
    size_t read(std::span<uint8_t> out) override { return stream_.read(out); }
    long write(std::span<const uint8_t> bytes) override {
        if (onWrite_) {
            onWrite_();
        }
        ++writers_;
        const long written = stream_.write(bytes);
        --writers_;
        return written;
    }
    // Called as a write begins, before its samples are queued.
    void setWriteObserver(std::function<void()> onWrite) { onWrite_ = std::move(onWrite); }
    // Threads inside write(): they wait for the jack to play their samples.
    int writers() const { return writers_.load(); }
    bool sendRawData(std::span<const int16_t> samples) override {
        return stream_.sendRawData(samples).ok();
    }

private:
    class Relay final : public payment::AudioStreamDelegate {
    public:
        void setListener(Listener listener) {
            std::lock_guard lock(mutex_);
            listener_ = std::move(listener);
        }
        void stream(payment::AudioStream&, payment::StreamEvent event) override {
            Listener listener;
            {
                std::lock_guard lock(mutex_);
                listener = listener_;
            }
            if (listener) {
                listener(eventOf(event));
            }
        }

    private:
        static Event eventOf(payment::StreamEvent event) {
            switch (event) {
            case payment::StreamEvent::OpenCompleted:
                return Event::OpenCompleted;
            case payment::StreamEvent::HasBytesAvailable:
                return Event::BytesAvailable;
            case payment::StreamEvent::EndEncountered:
                return Event::EndEncountered;
            default:
                return Event::Other;
            }
        }

        std::mutex mutex_;
        Listener listener_;
    };

    std::shared_ptr<Relay> relay_ = std::make_shared<Relay>();
    std::atomic<int> writers_{0};
    std::function<void()> onWrite_;
    payment::AudioStream stream_;
};

} // namespace ascsim
