/*
 * Gets a microphone answer and then connects the manager to the audio path that its reader mask
 * calls for. Starting a session goes through the permission request, and a grant leads to
 * attaching, which either watches the audio route or gives the audio reader a delegate. The answer
 * is written to the defaults, where the two query methods read it back.
 */
#include "payment/checkout/ZUDAudioReaderPlugRelay.h"
#include "payment/checkout/ZUDReaderManager.h"
#include "platform/audio/RecordPermission.h"
#include "platform/dispatch/MainQueue.h"

namespace payment {

void ZUDReaderManager::startAudioSession() {
    if ((isPinDeviceMaskSupported() && isConnectionTypeBluetooth()) || isAdyenOnly()) {
        return;
    }
    std::weak_ptr<ZUDReaderManager> weak = weak_from_this();
    // The callback holds a weak pointer, so a pending answer does not keep the manager alive.
    requestRecordingPermissionIfNecessary([weak](bool granted) {
        const auto self = weak.lock();
        if (self && granted) {
            self->attachAudioReaders();
        }
    });
}

void ZUDReaderManager::attachAudioReaders() {
    // Set before the branch because readCardFromDatecs refuses to read until it is true.
    didStartAudioSession_ = true;
    if (isPinDeviceMaskSupported()) {
        observeAudioRoute();
        // Called once by hand so that the route in place now is handled without waiting for a
        // change.
        AVAudioSessionRouteChangeNotification();
        return;
    }
    // A repeated start reuses the same relay, which is given only a weak pointer back to the
    // manager.
    if (!audioReaderDelegate_) {
        audioReaderDelegate_ = std::make_shared<ZUDAudioReaderPlugRelay>(weak_from_this());
    }
    if (environment_.audioReader) {
        environment_.audioReader->setDelegate(audioReaderDelegate_);
    }
}

// One route observer, however often the session is started.
void ZUDReaderManager::observeAudioRoute() {
    if (!environment_.audioSession) {
        return;
    }
    auto& session = *environment_.audioSession;
    session.setCategory(platform::audio::SessionCategory::PlayAndRecord);
    if (routeObserver_) {
        session.removeRouteObserver(*routeObserver_);
    }
    std::weak_ptr<ZUDReaderManager> weak = weak_from_this();
    routeObserver_ = session.addRouteObserver(platform::mainQueue(),
                                              [weak](const platform::audio::RouteChange&) {
                                                  if (const auto self = weak.lock()) {
                                                      self->AVAudioSessionRouteChangeNotification();
                                                  }
                                              });
}

// The till answers the microphone question from its settings; the answer is remembered like a
// person's answer would be.
void ZUDReaderManager::requestRecordingPermissionIfNecessary(
    std::function<void(bool granted)> block) {
    auto* defaults = environment_.defaults;
    if (!defaults) {
        if (block) {
            // Without defaults the answer is a refusal, posted to the main queue rather than run
            // inside this call.
            platform::mainQueue().async([block] { block(false); });
        }
        return;
    }
    platform::audio::RecordPermissionSource(*defaults).requestRecordPermission(
        [defaults, block](bool granted) {
            // Both flags are written before the block runs, so a block that queries them sees the
            // new answer. A refusal stores allowed as false and asked as true, which keeps it
            // distinct from never having asked.
            defaults->setBool(granted, kZUDReaderManagerDidAllowMicrophoneUsage);
            defaults->setBool(true, kZUDReaderManagerDidAskForMicrophoneUsage);
            defaults->synchronize();
            if (block) {
                block(granted);
            }
        });
}

bool ZUDReaderManager::didAskForMicrophoneUsage() const {
    return environment_.defaults &&
           environment_.defaults->boolForKey(kZUDReaderManagerDidAskForMicrophoneUsage);
}

bool ZUDReaderManager::didAllowMicrophoneUsage() const {
    return environment_.defaults &&
           environment_.defaults->boolForKey(kZUDReaderManagerDidAllowMicrophoneUsage);
}

} // namespace payment
