/*
 * Looks after an audio link to a card reader: it checks the route, watches it for changes, plays
 * the tone that wakes the reader and hands modem events to the delegate. Received data is dropped
 * while the route is not valid, but errors and sent notices always go on to the delegate if there
 * is one. Callbacks and delayed work hold weak pointers, so they do nothing once the manager is
 * gone. A shared_ptr must therefore own the manager before audio is started or the reader is
 * woken.
 */
#include "payment/ReaderManager/PinPlusReader/transports/audio/KLVAudioManager.h"

#include "payment/ReaderManager/PinPlusReader/KLVCommandManager.h"
#include "payment/ReaderManager/PinPlusReader/KLVReaderError.h"
#include "platform/dispatch/GlobalQueue.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Log.h"

namespace payment {

namespace {

constexpr const char* kWakeToneMissing = "Failed to initialize DEZ+ wake-on-audio. Please make "
                                         "sure to add KLVSharedResources.bundle to your resources.";

// Gives text such as {a = 1, b = 2}, or {} for an empty map. A length above 1 means that something
// already follows the brace, so a comma is due.
std::string describeUserInfo(const platform::Error& error) {
    std::string text = "{";
    for (const auto& [key, value] : error.userInfo) {
        text += (text.size() > 1 ? ", " : "") + key + " = " + value;
    }
    return text + "}";
}

} // namespace

KLVAudioManager::KLVAudioManager(platform::audio::AudioSession& session) : session_(session) {}

// A virtual stopAudio called here would no longer reach a subclass, so only the observer is let
// go; subclasses release their own resources in their destructors.
KLVAudioManager::~KLVAudioManager() {
    std::lock_guard lock(mutex_);
    if (routeObserver_) {
        session_.removeRouteObserver(*routeObserver_);
    }
}

bool KLVAudioManager::hasValidAudioRoute(platform::audio::AudioSession& session) {
    // Input and output are both needed for a two-way link, so the category is set before the route
    // is read. A failed activation is only logged; the route alone decides the result.
    session.setCategory(platform::audio::SessionCategory::PlayAndRecord);
    if (auto active = session.setActive(true); !active) {
        platform::log("KLVAudioManager: audio session not active: " + active.error().description);
    }
    return session.currentRoute().isValidForReader();
}

// Without a valid route no observer is added, so a headset plugged in later goes unnoticed until
// the next call.
void KLVAudioManager::startAudio() {
    if (hasValidAudioRoute()) {
        setupRouteChangeObservation();
    }
}

void KLVAudioManager::stopAudio() {
    std::lock_guard lock(mutex_);
    if (routeObserver_) {
        session_.removeRouteObserver(*routeObserver_);
        // Clearing the id makes a second stop harmless.
        routeObserver_.reset();
    }
}

void KLVAudioManager::setupRouteChangeObservation() {
    std::lock_guard lock(mutex_);
    // The old observer goes first, so repeated starts, such as one for each frame, never leave two
    // observers reporting the same change.
    if (routeObserver_) {
        session_.removeRouteObserver(*routeObserver_);
    }
    routeObserver_ = session_.addRouteObserver(routeQueue_, [weak = weak_from_this()](const auto&) {
        if (auto self = weak.lock()) {
            self->routeChanged();
            // Let go elsewhere: ending the manager here would make its route queue join itself.
            platform::globalQueue().async([self = std::move(self)] {});
        }
    });
}

// Still being valid after a change is no event. Otherwise the virtual stopAudio lets the subclass
// stop its modem before the link hears of the loss.
void KLVAudioManager::routeChanged() {
    if (hasValidAudioRoute()) {
        return;
    }
    stopAudio();
    didReceiveError(readerError(KLVReaderErrorAudioRouteLost));
}

bool KLVAudioManager::checkRouteBeforeSending() {
    if (hasValidAudioRoute()) {
        return true;
    }
    didReceiveError(readerError(KLVReaderErrorTransportFailure));
    return false;
}

// The wake sequence calls setVolume and hardwareVolume whatever the transport, so these defaults
// do nothing and name full volume; a transport that controls its volume overrides both.
void KLVAudioManager::setVolume(float) {}

float KLVAudioManager::hardwareVolume() const {
    return 1.0f;
}

void KLVAudioManager::wakeReader(const std::string&) {
    auto link = delegate();
    if (!hasValidAudioRoute()) {
        if (link) {
            link->managerDidWakeReader(*this, false);
        }
        return;
    }
    // A reader that is in the middle of a command is awake.
    auto commandManager = std::dynamic_pointer_cast<KLVCommandManager>(link);
    // A delegate that is not a command manager makes the cast null, and the tone is then played.
    if (commandManager && commandManager->state() != KLVCommandManager::Idle) {
        link->managerDidWakeReader(*this, true);
        return;
    }
    platform::mainQueue().after(platform::seconds(kWakeDelay), [weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->playWakeTone();
        }
    });
}

// The link gets one answer per tone: from wakeToneEnded if playing starts, or false at once if
// there is no player or it refuses. On either path the volume is set back after a delay.
void KLVAudioManager::playWakeTone() {
    setVolume(1.0f);
    auto player = wakeTonePlayer();
    auto finished = [weak = weak_from_this()](bool successfully) {
        if (auto self = weak.lock()) {
            self->wakeToneEnded(successfully);
        }
    };
    if (player && player->play(finished)) {
        return;
    }
    if (auto link = delegate()) {
        link->managerDidWakeReader(*this, false);
    }
    restoreVolumeLater();
}

// The link hears the result 0.25 s after the tone ends, which leaves the reader time to come up.
// With the delay before the tone and a tone of 0.2 s, a wake takes about 0.7 s.
void KLVAudioManager::wakeToneEnded(bool successfully) {
    platform::mainQueue().after(platform::seconds(kWakeDelay),
                                [weak = weak_from_this(), successfully] {
                                    auto self = weak.lock();
                                    if (!self) {
                                        return;
                                    }
                                    if (auto link = self->delegate()) {
                                        link->managerDidWakeReader(*self, successfully);
                                    }
                                    self->setVolume(self->hardwareVolume());
                                });
}

void KLVAudioManager::restoreVolumeLater() {
    platform::mainQueue().after(platform::seconds(kWakeDelay), [weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->setVolume(self->hardwareVolume());
        }
    });
}

std::shared_ptr<platform::audio::SoundPlayer> KLVAudioManager::wakeTonePlayer() {
    // Made on the first wake only, whether that works or not.
    if (playerCreated_) {
        return player_;
    }
    // Set before the attempt, so a failure is logged once; player_ then stays null and later wakes
    // that need a tone report false.
    playerCreated_ = true;
    auto link = delegate();
    auto bundle = link ? link->bundleContainingReaderResourcesForManager(*this) : nullptr;
    // The link may supply its own resource bundle; the application's main bundle is the fallback.
    const platform::Bundle& source = bundle ? *bundle : platform::Bundle::mainBundle();
    auto path = source.pathForResource(kWakeToneResource, kWakeToneExtension);
    std::optional<platform::Error> error;
    if (!path) {
        error = platform::Error(kKLVReaderDomainIdentifier, KLVReaderErrorWakeToneFailed,
                                kWakeToneMissing);
    } else if (auto player = platform::audio::SoundPlayer::create(*path, session_)) {
        player_ = *player;
    } else {
        error = player.error();
    }
    // A missing tone is not an error for the caller here: the null player tells playWakeTone that
    // the wake failed.
    if (error) {
        platform::log("failed to setup dez+ audio wake with error: " + error->description + " - " +
                      describeUserInfo(*error));
    }
    return player_;
}

// The route is checked again on arrival, because without a headset the input can no longer come
// from the reader.
void KLVAudioManager::didReceiveData(const platform::Bytes& data) {
    if (!hasValidAudioRoute()) {
        return;
    }
    if (auto link = delegate()) {
        link->didReceiveData(data);
    }
}

void KLVAudioManager::didReceiveError(const platform::Error& error) {
    if (auto link = delegate()) {
        link->didReceiveError(error);
    }
}

void KLVAudioManager::didFinishSending() {
    if (auto link = delegate()) {
        link->didFinishSending();
    }
}

} // namespace payment
