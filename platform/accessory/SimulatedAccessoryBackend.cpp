/*
 * Plays the part of a device bus in memory: accessories are attached and detached by calls, and
 * each session runs over a local socket pair. The backend's mutex guards the list and the change
 * callback, which is copied under the lock and called after it is dropped. A callback can
 * therefore ask for the connected accessories without deadlocking.
 */
#include "platform/accessory/SimulatedAccessoryBackend.h"

#include <sys/socket.h>

#include <algorithm>

namespace platform::accessory {

std::unique_ptr<Session> SimulatedAccessory::connectSession(const std::string& protocol) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0) {
        return nullptr;
    }
    ++sessionsOpened_;
    // The handler receives the device end and must close it; the host end goes to the Session,
    // which closes it itself.
    handler_(fds[1]);
    return std::make_unique<Session>(shared_from_this(), protocol, fds[0]);
}

void SimulatedAccessoryBackend::start(Changed changed) {
    std::lock_guard lock(mutex_);
    changed_ = std::move(changed);
}

std::vector<std::shared_ptr<Accessory>> SimulatedAccessoryBackend::connectedAccessories() {
    std::lock_guard lock(mutex_);
    return accessories_;
}

std::shared_ptr<SimulatedAccessory> SimulatedAccessoryBackend::attach(AccessoryInfo info,
                                                                      SessionHandler handler) {
    auto accessory = std::make_shared<SimulatedAccessory>(std::move(info), std::move(handler));
    Changed changed;
    {
        std::lock_guard lock(mutex_);
        accessories_.push_back(accessory);
        changed = changed_;
    }
    if (changed) {
        changed(accessory, true);
    }
    return accessory;
}

void SimulatedAccessoryBackend::detach(const std::shared_ptr<Accessory>& accessory) {
    // The flag drops before the event goes out, so an observer told of the loss already finds the
    // accessory disconnected.
    accessory->setConnected(false);
    Changed changed;
    bool wasAttached = false;
    {
        std::lock_guard lock(mutex_);
        wasAttached = std::erase(accessories_, accessory) > 0;
        changed = changed_;
    }
    // A device that is already gone is not reported lost a second time, as no real bus does.
    if (changed && wasAttached) {
        changed(accessory, false);
    }
}

} // namespace platform::accessory
