/*
 * Holds one route under a mutex and, on a switch to a different one, hands the old route, the new
 * one and the reason to the registered handler.
 */
#include "platform/audio/TestRouteSource.h"

namespace platform::audio {

TestRouteSource::TestRouteSource(AudioRoute initial) : route_(std::move(initial)) {}

AudioRoute TestRouteSource::currentRoute() {
    std::lock_guard lock(mutex_);
    return route_;
}

void TestRouteSource::setChangeHandler(ChangeHandler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

void TestRouteSource::setRoute(const AudioRoute& route) {
    RouteChange change;
    ChangeHandler handler;
    {
        std::lock_guard lock(mutex_);
        if (route == route_)
            return;
        change = {route_, route, reasonForChange(route_, route)};
        route_ = route;
        handler = handler_;
    }
    // Called with the lock released, so the handler may call back into this object.
    if (handler)
        handler(change);
}

} // namespace platform::audio
