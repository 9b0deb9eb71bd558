#pragma once

#include "payment/ReaderManager/PinPlusReader/transports/audio/KLVManchesterDecoder.h"
#include "payment/ReaderManager/PinPlusReader/transports/audio/KLVManchesterEncoder.h"
#include "platform/audio/AudioSession.h"
#include "platform/foundation/Bytes.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <thread>

namespace payment {

// The Manchester modem on the platform's audio: one duplex stream whose output the encoder
// fills and whose input the decoder reads. The audio thread only sets counters and signals; a
// relay thread of the service takes the results off it and reports them on the main queue.
class KLVManchesterCommunicationService
    : public std::enable_shared_from_this<KLVManchesterCommunicationService> {
public:
    // message, failed (no message), sent (the transmission ended)
    using Completion =
        std::function<void(const std::optional<platform::Bytes>& message, bool failed, bool sent)>;

    static std::shared_ptr<KLVManchesterCommunicationService> sharedService();
    static std::shared_ptr<KLVManchesterCommunicationService>
    create(platform::audio::AudioSession& session);
    ~KLVManchesterCommunicationService();

    platform::Result<void> startAudio();
    void stopAudio();
    bool isRunning() const;

    float getHardwareSampleRate() const;
    void setSendFrequency(float frequency);
    // False when the encoder refused the message (too long, or a transmission under way).
    bool sendData(const platform::Bytes& data, Completion completion);

    // Nothing on the line or on its way to the main queue.
    bool isIdle() const;

    KLVManchesterEncoder& encoder() { return encoder_; }
    KLVManchesterDecoder& decoder() { return decoder_; }

private:
    explicit KLVManchesterCommunicationService(platform::audio::AudioSession& session);
    void startRelay();
    void relay();
    void report(std::optional<platform::Bytes> message, bool sent);

    platform::audio::AudioSession& session_;
    const platform::audio::StreamFormat format_;
    KLVManchesterEncoder encoder_;
    KLVManchesterDecoder decoder_;

    mutable std::mutex mutex_;
    std::unique_ptr<platform::audio::DuplexStream> stream_;
    Completion completion_;

    std::counting_semaphore<> signal_{0};
    std::atomic<uint64_t> finishedTransmissions_{0};
    std::atomic<uint64_t> relayedMessages_{0};
    std::atomic<uint64_t> relayedTransmissions_{0};
    std::atomic<bool> stopping_{false};
    std::thread relayThread_;
};

} // namespace payment
