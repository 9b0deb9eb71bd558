#pragma once

#include "payment/ReaderManager/PinPlusReader/KLVTransportRegistry.h"
#include "payment/ReaderManager/PinPlusReader/transports/audio/KLVAudioManager.h"
#include "payment/ReaderManager/PinPlusReader/transports/audio/Sonavex.h"
#include "platform/dispatch/Queue.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace payment {

// The audio-jack transport through the Sonavex modem (transport type 1). It keeps the modem's
// audio running while frames flow and stops it after a quiet spell.
// The wake tone it plays (through the base) is resources/klvreaderwakeaudio.wav: 0.2 s of a
// 2 kHz sine, 16-bit mono at 44.1 kHz, half scale; a reader takes any tone of 30 ms or more
// without a break as a wake-up, which no modem burst (3 ms) is.
class KLVAudioManagerSonavex final : public KLVAudioManager, public SonavexObserver {
public:
    using LibraryFactory =
        std::function<std::shared_ptr<Sonavex>(const std::shared_ptr<SonavexObserver>& observer)>;

    static constexpr double kDefaultInactivity = 60;

    static std::shared_ptr<KLVAudioManagerSonavex> sharedManager();
    // A transport on a library of its own (tests, tools); the model identifier chooses the
    // output volume.
    static std::shared_ptr<KLVAudioManagerSonavex> create(platform::audio::AudioSession& session,
                                                          LibraryFactory library,
                                                          std::string modelIdentifier);
    // The same on one given library, which the transport subscribes to.
    static std::shared_ptr<KLVAudioManagerSonavex> create(platform::audio::AudioSession& session,
                                                          std::shared_ptr<Sonavex> library,
                                                          std::string modelIdentifier);
    static void registerWith(KLVTransportRegistry& registry,
                             std::shared_ptr<KLVAudioManagerSonavex> manager);
    static void registerSharedTransport();

    KLVAudioManagerSonavex(platform::audio::AudioSession& session, LibraryFactory library,
                           std::string modelIdentifier);
    ~KLVAudioManagerSonavex() override;

    // Frames that cannot be carried are refused with error 19 and never transmitted: with no
    // valid audio route, with no modem, or too long for the modem.
    void sendData(const platform::Bytes& frame) override;
    void startAudio() override;
    void stopAudio() override;
    void reset() override;
    void setVolume(float volume) override;
    float hardwareVolume() const override;

    bool audioSessionStarted() const;
    std::shared_ptr<Sonavex> sonavex() const;

    void onReceive(const platform::Bytes& data) override;
    void onMessageSent(const std::string& line) override;
    void onError(const platform::Error& error) override;

private:
    void initInternal();
    void restartInactivityTimer();
    void setVolumeLater();

    LibraryFactory library_;
    const float hardwareVolume_;
    mutable std::mutex stateMutex_;
    std::shared_ptr<Sonavex> sonavex_;
    bool audioSessionStarted_ = false;
    std::optional<platform::TimerId> inactivityTimer_;
};

} // namespace payment
