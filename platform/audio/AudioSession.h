#pragma once

#include "platform/audio/AudioRoute.h"
#include "platform/audio/DuplexStream.h"
#include "platform/audio/OutputVolume.h"
#include "platform/audio/RecordPermission.h"
#include "platform/dispatch/Queue.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace platform::audio {

enum class SessionCategory { Ambient, Playback, PlayAndRecord };
enum class SessionMode {
    Default,
    // The reader modems need the signal as it is: no echo cancelling, gain control or noise
    // suppression. Our streams never ask the server for such processing, so both modes open the
    // device the same way; the mode is kept for callers that check it.
    Measurement,
};

// The process's audio: where streams come from, the route and its changes, the app's output
// volume and the record permission. Tests swap the backend for a loopback end and the route
// source for a TestRouteSource.
class AudioSession {
public:
    // Posted on the default notification center, on the route source's thread, for every route
    // change; userInfo "reason" holds the RouteChangeReason, "previousRoute" and "route" the
    // AudioRoutes.
    static constexpr const char* routeChangeNotification = "AVAudioSessionRouteChangeNotification";

    using RouteObserver = std::function<void(const RouteChange&)>;

    // Made on first use with PortAudio, the sound server's route (a setting where no server
    // answers) and the standard settings store.
    static AudioSession& sharedInstance();

    AudioSession(std::shared_ptr<AudioBackend> backend, std::shared_ptr<RouteSource> routes,
                 UserDefaults& defaults);
    ~AudioSession();
    AudioSession(const AudioSession&) = delete;
    AudioSession& operator=(const AudioSession&) = delete;

    void setBackend(std::shared_ptr<AudioBackend> backend);
    std::shared_ptr<AudioBackend> backend() const;
    void setRouteSource(std::shared_ptr<RouteSource> routes);

    // A stream of the backend whose output passes through the app's output volume.
    Result<std::unique_ptr<DuplexStream>> openStream(const StreamFormat& format,
                                                     StreamCallbacks callbacks);

    SessionCategory category() const;
    void setCategory(SessionCategory category);
    SessionMode mode() const;
    void setMode(SessionMode mode);
    bool isActive() const;
    // Activating for recording fails with AudioError::PermissionDenied when recording is not
    // allowed.
    Result<void> setActive(bool active);

    AudioRoute currentRoute() const;
    // The observer runs on `queue` for every route change; the id removes it. The queue must
    // outlive the registration.
    uint64_t addRouteObserver(Queue& queue, RouteObserver observer);
    void removeRouteObserver(uint64_t id);

    OutputVolume& outputVolume() { return volume_; }
    const RecordPermissionSource& recordPermission() const { return permission_; }

private:
    void routeChanged(const RouteChange& change);

    struct Observer {
        Queue* queue;
        std::shared_ptr<RouteObserver> observer;
    };

    mutable std::mutex mutex_;
    std::shared_ptr<AudioBackend> backend_;
    std::shared_ptr<RouteSource> routes_;
    OutputVolume volume_;
    RecordPermissionSource permission_;
    SessionCategory category_ = SessionCategory::Ambient;
    SessionMode mode_ = SessionMode::Default;
    bool active_ = false;
    std::map<uint64_t, Observer> observers_;
    uint64_t nextObserver_ = 1;
};

} // namespace platform::audio
