/*
 * Ties a stream backend, a route source, the output volume and the record permission into one
 * session. Route changes arrive on the source's thread, go out there as a notification, and are
 * then queued to the observers. Streams opened here have their output scaled by the session's
 * volume. One mutex guards the backend, the source, the session settings and the observers; it is
 * released before calls into a source, a backend or the notification center, which may take locks
 * or call back in.
 */
#include "platform/audio/AudioSession.h"

#include "platform/audio/AudioError.h"
#include "platform/audio/PortAudioBackend.h"
#include "platform/audio/PulseRouteSource.h"
#include "platform/audio/SettingRouteSource.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"

namespace platform::audio {

namespace {

// connect waits for the server to answer or fail, so the first use of the shared session can take
// that long. Once the setting is chosen, a server that appears later is not looked for here.
std::shared_ptr<RouteSource> systemRouteSource() {
    auto pulse = PulseRouteSource::connect();
    if (pulse)
        return *pulse;
    log("AudioSession: no sound server for the audio route (" + pulse.error().description +
        "); the route follows the setting " + SettingRouteSource::headsetKey);
    return std::make_shared<SettingRouteSource>(UserDefaults::standardUserDefaults());
}

} // namespace

AudioSession& AudioSession::sharedInstance() {
    static AudioSession session(std::make_shared<PortAudioBackend>(), systemRouteSource(),
                                UserDefaults::standardUserDefaults());
    return session;
}

AudioSession::AudioSession(std::shared_ptr<AudioBackend> backend,
                           std::shared_ptr<RouteSource> routes, UserDefaults& defaults)
    : backend_(std::move(backend)), permission_(defaults) {
    setRouteSource(std::move(routes));
}

// The handler captured `this`, so it is cleared while the members are still alive. This relies on
// the source's rule that the previous handler is not called afterwards.
AudioSession::~AudioSession() {
    if (routes_)
        routes_->setChangeHandler({});
}

void AudioSession::setBackend(std::shared_ptr<AudioBackend> backend) {
    std::lock_guard lock(mutex_);
    backend_ = std::move(backend);
}

std::shared_ptr<AudioBackend> AudioSession::backend() const {
    std::lock_guard lock(mutex_);
    return backend_;
}

void AudioSession::setRouteSource(std::shared_ptr<RouteSource> routes) {
    std::shared_ptr<RouteSource> old;
    {
        // The swap happens under the lock, but setChangeHandler is called outside it: a source may
        // wait there for a running handler, and that handler takes this mutex in routeChanged.
        // Holding it would deadlock.
        std::lock_guard lock(mutex_);
        old = std::exchange(routes_, routes);
    }
    if (old)
        old->setChangeHandler({});
    if (routes)
        routes->setChangeHandler([this](const RouteChange& change) { routeChanged(change); });
}

Result<std::unique_ptr<DuplexStream>> AudioSession::openStream(const StreamFormat& format,
                                                               StreamCallbacks callbacks) {
    auto source = backend();
    if (!source)
        return AudioError::make(AudioError::NoDevice, "no audio backend");
    // The wrapper runs on the audio thread and captures `this`, so the session must outlive the
    // stream. An empty output callback stays empty, which tells the backend to play silence.
    if (callbacks.output) {
        callbacks.output = [render = std::move(callbacks.output), this](AudioBlock block) {
            render(block);
            auto int16 = block.int16();
            volume_.apply(int16.data(), int16.size());
            auto float32 = block.float32();
            volume_.apply(float32.data(), float32.size());
        };
    }
    return source->openStream(format, std::move(callbacks));
}

SessionCategory AudioSession::category() const {
    std::lock_guard lock(mutex_);
    return category_;
}

void AudioSession::setCategory(SessionCategory category) {
    std::lock_guard lock(mutex_);
    category_ = category;
}

SessionMode AudioSession::mode() const {
    std::lock_guard lock(mutex_);
    return mode_;
}

void AudioSession::setMode(SessionMode mode) {
    std::lock_guard lock(mutex_);
    mode_ = mode;
}

bool AudioSession::isActive() const {
    std::lock_guard lock(mutex_);
    return active_;
}

Result<void> AudioSession::setActive(bool active) {
    std::lock_guard lock(mutex_);
    // Only activation for recording asks for the permission; a refusal leaves the former state in
    // place.
    if (active && category_ == SessionCategory::PlayAndRecord &&
        permission_.recordPermission() != RecordPermission::Granted)
        return AudioError::make(AudioError::PermissionDenied, "recording is not allowed");
    active_ = active;
    return {};
}

AudioRoute AudioSession::currentRoute() const {
    std::shared_ptr<RouteSource> routes;
    {
        std::lock_guard lock(mutex_);
        routes = routes_;
    }
    return routes ? routes->currentRoute() : AudioRoute::speaker();
}

uint64_t AudioSession::addRouteObserver(Queue& queue, RouteObserver observer) {
    std::lock_guard lock(mutex_);
    // Ids count up from 1 and are not reused, so a stale id cannot remove a later observer.
    uint64_t id = nextObserver_++;
    observers_[id] = {&queue, std::make_shared<RouteObserver>(std::move(observer))};
    return id;
}

void AudioSession::removeRouteObserver(uint64_t id) {
    std::lock_guard lock(mutex_);
    observers_.erase(id);
}

void AudioSession::routeChanged(const RouteChange& change) {
    std::map<uint64_t, Observer> observers;
    {
        // Works on a copy, so that code run by the notification can add or remove observers
        // without deadlock.
        std::lock_guard lock(mutex_);
        observers = observers_;
    }
    NotificationCenter::defaultCenter().post(Notification{routeChangeNotification,
                                                          this,
                                                          {{"reason", change.reason},
                                                           {"previousRoute", change.previousRoute},
                                                           {"route", change.currentRoute}}});
    for (auto& [id, registration] : observers) {
        // The queued call holds the observer weakly: once it is removed and the copy above is
        // gone, a call still waiting in the queue finds nothing and does nothing.
        std::weak_ptr<RouteObserver> weak = registration.observer;
        registration.queue->async([weak, change] {
            if (auto observer = weak.lock())
                (*observer)(change);
        });
    }
}

} // namespace platform::audio
