#pragma once

#include "payment/AudioReaderSDK/AudioStreamDelegate.h"
#include "payment/AudioReaderSDK/BiphaseDemodulator.h"
#include "payment/AudioReaderSDK/BiphaseModulator.h"
#include "platform/audio/AudioSession.h"
#include "platform/dispatch/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Result.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace payment {

// The headset jack as a byte stream to the audio smart-card reader: written bytes are played as
// biphase-mark samples, samples heard on the microphone input are demodulated into a receive
// buffer that the delegate reads when told bytes are available. The status follows the route:
// Open while a headset is plugged in, Closed without one.
class AudioStream {
public:
    static constexpr std::size_t maxWriteBytes = 512;
    static constexpr std::size_t outputCapacity = maxWriteBytes * BiphaseModulator::samplesPerByte;
    static constexpr const char* errorDomain = "AudioStream";
    enum ErrorCode : long { TooMuchData = 1 };

    static constexpr const char* didBecomeActiveNotification =
        "UIApplicationDidBecomeActiveNotification";
    static constexpr const char* willResignActiveNotification =
        "UIApplicationWillResignActiveNotification";

    // Pauses (the open retries, the volume settling) run on `clock`, so tests move them.
    explicit AudioStream(
        platform::audio::AudioSession& session = platform::audio::AudioSession::sharedInstance(),
        std::shared_ptr<platform::Clock> clock = std::make_shared<platform::MonotonicClock>());
    ~AudioStream();
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    void open();
    void close();
    StreamStatus streamStatus() const { return status_.load(); }
    void setStreamStatus(StreamStatus status);
    bool connected() const { return connected_.load(); }
    bool isHeadsetPluggedIn() const { return streamStatus() == StreamStatus::Open; }

    std::shared_ptr<AudioStreamDelegate> delegate() const;
    void setDelegate(std::shared_ptr<AudioStreamDelegate> delegate);

    // Takes up to out.size() received bytes from the front and answers how many.
    std::size_t read(std::span<uint8_t> out);
    std::vector<uint8_t> getBuffer() const;
    bool hasBytesAvailable() const;
    void clear();

    // Plays the bytes and returns once every sample has been played: the count written, or -1
    // when the stream is not open, the data is over maxWriteBytes, or the stream stops first.
    long write(std::span<const uint8_t> bytes);
    long write(const std::string& text);
    bool hasSpaceAvailable() const { return true; }

    // Plays raw samples (the wake tone), replacing whatever was still queued; returns at once.
    platform::Result<void> sendRawData(std::span<const int16_t> samples);

    bool enabled() const { return enabled_.load(); }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    void applicationWillResignActive();
    void applicationDidBecomeActive();

private:
    bool audioInit();
    void audioClose();
    void routeCheck();
    void notify(StreamEvent event);
    void settleVolume();
    void renderInput(platform::audio::ConstAudioBlock block);
    void renderOutput(platform::audio::AudioBlock block);
    void deliverReceived();
    void deviceFailed(const std::weak_ptr<char>& alive);

    platform::audio::AudioSession& session_;
    std::shared_ptr<platform::Clock> clock_;
    // Tasks posted to the main queue run only while this lives.
    std::shared_ptr<char> alive_;

    std::atomic<StreamStatus> status_{StreamStatus::NotOpen};
    std::atomic<bool> connected_{false};
    std::atomic<bool> enabled_{false};

    mutable std::mutex delegateMutex_;
    std::shared_ptr<AudioStreamDelegate> delegate_;

    std::mutex cmdLock_;
    std::unique_ptr<platform::audio::DuplexStream> unit_;
    uint64_t routeObserver_ = 0;

    std::atomic<bool> inputEnabled_{false};
    std::atomic<bool> thresholdResetPending_{false};
    BiphaseDemodulator demodulator_;

    std::mutex sendLock_;
    std::condition_variable outputDrained_;
    BiphaseModulator modulator_;
    std::array<int16_t, outputCapacity> output_{};
    std::size_t outputStart_ = 0;
    std::size_t outputCount_ = 0;
    bool outputRunning_ = false;
    bool outputAborted_ = false;

    std::vector<platform::NotificationCenter::ObserverId> appObservers_;
};

} // namespace payment
