/*
 * Joins the encoder and decoder to one duplex audio stream and carries their results back to a
 * completion. sendData starts the stream if needed, stores the completion and gives the bytes to
 * the encoder; the stream's callbacks render and decode. They release signal_, which wakes
 * relay(), and report() posts each result to the main queue. mutex_ guards the stream and the
 * completion, while atomic counters compare results produced with results relayed.
 */
#include "payment/ReaderManager/PinPlusReader/transports/audio/KLVManchesterCommunicationService.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Log.h"

namespace payment {

using platform::audio::AudioSession;
using platform::audio::StreamFormat;

std::shared_ptr<KLVManchesterCommunicationService>
KLVManchesterCommunicationService::sharedService() {
    static auto service = create(AudioSession::sharedInstance());
    return service;
}

std::shared_ptr<KLVManchesterCommunicationService>
KLVManchesterCommunicationService::create(AudioSession& session) {
    std::shared_ptr<KLVManchesterCommunicationService> service(
        new KLVManchesterCommunicationService(session));
    // The relay starts after the shared_ptr exists because report() uses weak_from_this(), which
    // is empty until then, and a result reported that early would be discarded.
    service->startRelay();
    return service;
}

KLVManchesterCommunicationService::KLVManchesterCommunicationService(AudioSession& session)
    : session_(session), format_(StreamFormat::float32Stereo()),
      encoder_(static_cast<float>(format_.sampleRate), static_cast<float>(format_.sampleRate / 6)),
      decoder_([this] { signal_.release(); }) {
    session_.setMode(platform::audio::SessionMode::Measurement);
    encoder_.volume = 1.0f;
    encoder_.channelIsMuted = false;
    encoder_.channelIsPlaying = true;
}

KLVManchesterCommunicationService::~KLVManchesterCommunicationService() {
    // The stream stops first, then stopping_ is set before the release so that the woken relay
    // sees it and returns. The join must come before the members that relay() uses are destroyed.
    stopAudio();
    stopping_ = true;
    signal_.release();
    if (relayThread_.joinable()) {
        relayThread_.join();
    }
}

void KLVManchesterCommunicationService::startRelay() {
    // The destructor stops and joins it; the relay itself never holds the service.
    relayThread_ = std::thread([this] { relay(); });
}

platform::Result<void> KLVManchesterCommunicationService::startAudio() {
    std::lock_guard lock(mutex_);
    if (stream_ && stream_->isRunning()) {
        return {};
    }
    if (!stream_) {
        platform::audio::StreamCallbacks callbacks;
        callbacks.input = [this](platform::audio::ConstAudioBlock block) {
            decoder_.process(block.float32());
        };
        callbacks.output = [this](platform::audio::AudioBlock block) {
            if (encoder_.render(block.float32())) {
                finishedTransmissions_.fetch_add(1);
                signal_.release();
            }
        };
        auto stream = session_.openStream(format_, std::move(callbacks));
        if (!stream) {
            return stream.error();
        }
        stream_ = std::move(*stream);
    }
    return stream_->start();
}

void KLVManchesterCommunicationService::stopAudio() {
    std::lock_guard lock(mutex_);
    if (stream_) {
        stream_->stop();
    }
}

bool KLVManchesterCommunicationService::isRunning() const {
    std::lock_guard lock(mutex_);
    return stream_ && stream_->isRunning();
}

float KLVManchesterCommunicationService::getHardwareSampleRate() const {
    return static_cast<float>(format_.sampleRate);
}

void KLVManchesterCommunicationService::setSendFrequency(float frequency) {
    encoder_.setFrequency(frequency);
}

bool KLVManchesterCommunicationService::sendData(const platform::Bytes& data,
                                                 Completion completion) {
    if (!isRunning()) {
        if (auto started = startAudio(); !started) {
            platform::log("KLVManchesterCommunicationService: audio did not start: " +
                          started.error().description);
        }
    }
    {
        // The completion is in place before the encoder gets the bytes, so an early result already
        // finds it. It stays stored after use, serving both the end of the transmission and
        // messages received later.
        std::lock_guard lock(mutex_);
        completion_ = std::move(completion);
    }
    return encoder_.sendData(data);
}

bool KLVManchesterCommunicationService::isIdle() const {
    return !encoder_.isSending() && decoder_.receivedMessages() == relayedMessages_.load() &&
           finishedTransmissions_.load() == relayedTransmissions_.load();
}

void KLVManchesterCommunicationService::relay() {
    while (true) {
        signal_.acquire();
        if (stopping_) {
            return;
        }
        // Each wake drains whatever has gathered, so wakes and results need not pair up: with two
        // messages waiting, the first wake takes both and the second finds nothing. The relayed
        // counts rise after report() has posted, which keeps isIdle() false until then.
        while (auto message = decoder_.takeMessage()) {
            report(std::move(message), false);
            relayedMessages_.fetch_add(1);
        }
        while (relayedTransmissions_.load() < finishedTransmissions_.load()) {
            report(std::nullopt, true);
            relayedTransmissions_.fetch_add(1);
        }
    }
}

void KLVManchesterCommunicationService::report(std::optional<platform::Bytes> message, bool sent) {
    platform::mainQueue().async([weak = weak_from_this(), message = std::move(message), sent] {
        auto service = weak.lock();
        if (!service) {
            return;
        }
        Completion completion;
        {
            // The completion is copied under the lock and called outside it, since it may call
            // sendData(), which takes the same mutex.
            std::lock_guard lock(service->mutex_);
            completion = service->completion_;
        }
        if (completion) {
            completion(message, !message && !sent, sent);
        }
    });
}

} // namespace payment
