/*
 * Derives the audio route from a stored boolean setting. Changing the setting stores it under a
 * lock, and a real change is then reported to the handler on the calling thread.
 */
#include "platform/audio/SettingRouteSource.h"

namespace platform::audio {

namespace {

AudioRoute routeFor(bool pluggedIn) {
    return pluggedIn ? AudioRoute::headset() : AudioRoute::speaker();
}

} // namespace

SettingRouteSource::SettingRouteSource(UserDefaults& defaults) : defaults_(defaults) {}

AudioRoute SettingRouteSource::currentRoute() {
    return routeFor(defaults_.boolForKey(headsetKey));
}

void SettingRouteSource::setChangeHandler(ChangeHandler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

void SettingRouteSource::setHeadsetPluggedIn(bool pluggedIn) {
    ChangeHandler handler;
    RouteChange change;
    {
        std::lock_guard lock(mutex_);
        bool before = defaults_.boolForKey(headsetKey);
        defaults_.setBool(pluggedIn, headsetKey);
        defaults_.synchronize();
        // An unchanged value has still been stored; just the report is skipped.
        if (before == pluggedIn)
            return;
        change = {routeFor(before), routeFor(pluggedIn),
                  reasonForChange(routeFor(before), routeFor(pluggedIn))};
        // Copied here and called after the lock is released, because a handler that calls back
        // into setChangeHandler or setHeadsetPluggedIn would otherwise deadlock on this
        // non-recursive mutex.
        handler = handler_;
    }
    if (handler)
        handler(change);
}

} // namespace platform::audio
