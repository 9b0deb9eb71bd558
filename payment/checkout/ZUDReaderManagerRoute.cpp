/*
 * Turns plug, audio-route and Bluetooth events into type changes and starts detection. Wired
 * events meet in updateReaderTypeAfterHeadsetDidChangeToPluggedIn, which drops repeats by means of
 * lastAudioRouteState_ and detects after a delay; a Bluetooth connection detects at once. Both
 * kinds of disconnect end in readerDidDisconnect, which forgets the reader and its card data.
 */
#include "payment/checkout/ZUDReaderManager.h"

#include "platform/dispatch/GlobalQueue.h"
#include "platform/dispatch/MainQueue.h"

#include <chrono>

namespace payment {

namespace {

// Lets the route settle before the reader is asked who it is.
constexpr auto kDetectionDelay = std::chrono::milliseconds(400);

} // namespace

void ZUDReaderManager::readerDidPlugIn() {
    updateReaderTypeAfterHeadsetDidChangeToPluggedIn(true);
}

void ZUDReaderManager::readerDidUnplug() {
    updateReaderTypeAfterHeadsetDidChangeToPluggedIn(false);
}

void ZUDReaderManager::AVAudioSessionRouteChangeNotification() {
    const std::weak_ptr<ZUDReaderManager> weak = weak_from_this();
    // Asking for the route reconfigures the audio session, which must not block the main queue.
    platform::globalQueue().async([weak] {
        KLVPinPlusReader* reader = nullptr;
        if (const auto manager = weak.lock()) {
            reader = manager->environment_.pinPlusReader;
        }
        // A missing manager or reader counts as unplugged.
        const bool pluggedIn = reader && reader->hasValidAudioRoute();
        platform::mainQueue().async([weak, pluggedIn] {
            if (const auto manager = weak.lock()) {
                manager->updateReaderTypeAfterHeadsetDidChangeToPluggedIn(pluggedIn);
            }
        });
    });
}

void ZUDReaderManager::updateReaderTypeAfterHeadsetDidChangeToPluggedIn(bool pluggedIn) {
    if (isConnectionTypeBluetooth() || isAdyenOnly()) {
        return;
    }
    // The reader's flag is refreshed before the repeat test, so it is set even when the event
    // changes nothing else.
    if (auto* const reader = pinplusReader()) {
        reader->setHasValidAudioRouteBeforeiOS6(pluggedIn);
    }
    if (lastAudioRouteState_ == pluggedIn) {
        return;
    }
    lastAudioRouteState_ = pluggedIn;
    if (!pluggedIn) {
        readerDidDisconnect();
        return;
    }
    // determineReaderType returns for any other type, so this must come before the delayed call.
    // An unplug within the 400 ms changes the type, and the waiting call then does nothing.
    setReaderType(ZUDReaderManagerReaderTypeDeterminingReader);
    const std::weak_ptr<ZUDReaderManager> weak = weak_from_this();
    platform::mainQueue().after(kDetectionDelay, [weak] {
        if (const auto manager = weak.lock()) {
            manager->determineReaderType();
        }
    });
}

// Reports the opposite state first, so the repeat test cannot swallow the wanted one. With the
// last state true and true requested, false disconnects the reader and true starts a new
// detection.
void ZUDReaderManager::forceUpdateReaderTypeForHeadSetChangeToPluggedIn(bool pluggedIn) {
    updateReaderTypeAfterHeadsetDidChangeToPluggedIn(!pluggedIn);
    updateReaderTypeAfterHeadsetDidChangeToPluggedIn(pluggedIn);
}

void ZUDReaderManager::readerDidDisconnect() {
    setReaderType(ZUDReaderManagerReaderTypeDeviceUnplugged);
    if (isPinDeviceMaskSupported()) {
        resetReaderIfNecessary();
    }
    // setReaderType drops the reader only when the type changes; this also covers a type that
    // already was DeviceUnplugged.
    currentReader_.reset();
    // The card read from a reader that is gone must not linger in memory.
    clearCardDataDictionary();
}

void ZUDReaderManager::KLVReaderBluetoothNotificationDidConnect() {
    if (!isConnectionTypeBluetooth()) {
        return;
    }
    auto configuration = readerConfiguration();
    if (configuration) {
        auto updated = *configuration;
        // The connected reader goes into the configuration before detection, because
        // determinePinPlus uses that configuration again.
        updated.setBluetoothReader(currentBluetoothReader());
        setReaderConfiguration(updated);
    }
    setReaderType(ZUDReaderManagerReaderTypeDeterminingReader);
    determineReaderType();
}

void ZUDReaderManager::KLVReaderBluetoothNotificationDidDisconnect() {
    if (isConnectionTypeBluetooth()) {
        readerDidDisconnect();
    }
}

} // namespace payment
