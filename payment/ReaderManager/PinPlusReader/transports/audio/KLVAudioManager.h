#pragma once

#include "payment/ReaderManager/PinPlusReader/KLVPhysicalLayerManager.h"
#include "platform/audio/AudioSession.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/dispatch/SerialQueue.h"

#include <memory>
#include <mutex>
#include <optional>

namespace payment {

// What both audio-jack transports of the DEZ+ reader share: the audio route is checked before
// every send and on every route change, the reader is woken by a tone at full volume, and the
// modem's events go to the link layer.
class KLVAudioManager : public KLVPhysicalLayerManager,
                        public std::enable_shared_from_this<KLVAudioManager> {
public:
    static constexpr const char* kWakeToneResource = "klvreaderwakeaudio";
    static constexpr const char* kWakeToneExtension = "wav";
    static constexpr double kWakeDelay = 0.25;

    explicit KLVAudioManager(platform::audio::AudioSession& session);
    ~KLVAudioManager() override;

    // A headphones output and a headset microphone; on the way the session is put into
    // play-and-record and activated.
    bool hasValidAudioRoute() { return hasValidAudioRoute(session_); }
    static bool hasValidAudioRoute(platform::audio::AudioSession& session);

    virtual void startAudio();
    virtual void stopAudio();
    // False, after telling the link (error 19), when there is no valid route: then nothing may
    // be transmitted.
    bool checkRouteBeforeSending();

    virtual void setVolume(float volume);
    virtual float hardwareVolume() const;

    void wakeReader(const std::string& identifier) override;

    // Modem events, from the subclasses.
    void didReceiveData(const platform::Bytes& data);
    void didReceiveError(const platform::Error& error);
    void didFinishSending();

protected:
    platform::audio::AudioSession& session() { return session_; }

private:
    void setupRouteChangeObservation();
    void routeChanged();
    void playWakeTone();
    void wakeToneEnded(bool successfully);
    void restoreVolumeLater();
    std::shared_ptr<platform::audio::SoundPlayer> wakeTonePlayer();

    platform::audio::AudioSession& session_;
    std::mutex mutex_;
    std::optional<uint64_t> routeObserver_;
    bool playerCreated_ = false;
    std::shared_ptr<platform::audio::SoundPlayer> player_;
    platform::SerialQueue routeQueue_{"com.kelvo.KLVAudioManager.route"};
};

} // namespace payment
