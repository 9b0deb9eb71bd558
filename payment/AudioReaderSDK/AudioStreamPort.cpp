/*
 * Adapts AudioStream to the port interface. Stream events reach the Relay, which translates them
 * and passes them to the current listener; status values cross as plain integers.
 */
#include "payment/AudioReaderSDK/AudioStreamPort.h"

namespace payment {

class AudioStreamPort::Relay final : public AudioStreamDelegate {
public:
    void set(Listener listener) {
        std::lock_guard lock(mutex_);
        listener_ = std::move(listener);
    }
    void stream(AudioStream&, StreamEvent event) override {
        Listener listener;
        {
            // Copied under the lock but called outside it, so a listener may replace itself. One
            // already copied can still be called after set() returns.
            std::lock_guard lock(mutex_);
            listener = listener_;
        }
        if (listener) {
            listener(eventOf(event));
        }
    }

private:
    static Event eventOf(StreamEvent event) {
        switch (event) {
        case StreamEvent::OpenCompleted:
            return Event::OpenCompleted;
        case StreamEvent::HasBytesAvailable:
            return Event::BytesAvailable;
        case StreamEvent::EndEncountered:
            return Event::EndEncountered;
        // ErrorOccurred ends up here too, so the listener must read the stream status to recognise
        // an error.
        default:
            return Event::Other;
        }
    }

    std::mutex mutex_;
    Listener listener_;
};

AudioStreamPort::AudioStreamPort(std::shared_ptr<AudioStream> stream)
    : stream_(std::move(stream)), relay_(std::make_shared<Relay>()) {}

AudioStreamPort::~AudioStreamPort() {
    // The stream is shared and may outlive this port, so it must not keep sending events to the
    // relay.
    stream_->setDelegate(nullptr);
}

int64_t AudioStreamPort::streamStatus() const {
    return static_cast<int64_t>(stream_->streamStatus());
}

void AudioStreamPort::setStreamStatus(int64_t status) {
    stream_->setStreamStatus(static_cast<StreamStatus>(status));
}

void AudioStreamPort::setListener(Listener listener) {
    // Read before the move below, which may leave the listener empty.
    bool attach = static_cast<bool>(listener);
    // Filled before the relay is attached, so the first event already finds its listener.
    relay_->set(std::move(listener));
    stream_->setDelegate(attach ? relay_ : nullptr);
}

bool AudioStreamPort::sendRawData(std::span<const int16_t> samples) {
    return stream_->sendRawData(samples).ok();
}

} // namespace payment
