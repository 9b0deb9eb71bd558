#pragma once

#include "platform/accessory/AccessoryBackend.h"
#include "platform/accessory/Session.h"

#include <functional>
#include <mutex>

namespace platform::accessory {

// The device's end of a simulated session: a socket the device reads the host's bytes from and
// writes its answers to.
using SessionHandler = std::function<void(int deviceFd)>;

// A simulated accessory: each session is a socket pair whose device end goes to the handler.
class SimulatedAccessory final : public Accessory {
public:
    SimulatedAccessory(AccessoryInfo info, SessionHandler handler)
        : Accessory(std::move(info)), handler_(std::move(handler)) {}

    int sessionsOpened() const { return sessionsOpened_; }

private:
    std::unique_ptr<Session> connectSession(const std::string& protocol) override;

    SessionHandler handler_;
    std::atomic<int> sessionsOpened_{0};
};

// Accessories that tests attach and detach; attaching and detaching raise the manager's events.
class SimulatedAccessoryBackend final : public AccessoryBackend {
public:
    void start(Changed changed) override;
    std::vector<std::shared_ptr<Accessory>> connectedAccessories() override;

    std::shared_ptr<SimulatedAccessory> attach(AccessoryInfo info, SessionHandler handler);
    // The accessory stops reporting connected and leaves the list.
    void detach(const std::shared_ptr<Accessory>& accessory);

private:
    std::mutex mutex_;
    Changed changed_;
    std::vector<std::shared_ptr<Accessory>> accessories_;
};

} // namespace platform::accessory
