/*
 * Compares each new list of device keys with the last one, keeps the objects of devices still
 * there and reports the differences.
 */
#include "platform/accessory/AccessoryRoster.h"

namespace platform::accessory {

void AccessoryRoster::start(AccessoryBackend::Changed changed) {
    std::lock_guard lock(mutex_);
    changed_ = std::move(changed);
}

std::vector<std::shared_ptr<Accessory>>
AccessoryRoster::update(const std::vector<std::string>& keys, const Make& make) {
    std::vector<std::shared_ptr<Accessory>> present;
    std::vector<std::pair<std::shared_ptr<Accessory>, bool>> events;
    AccessoryBackend::Changed changed;
    {
        std::lock_guard lock(mutex_);
        std::map<std::string, std::shared_ptr<Accessory>> now;
        for (const auto& key : keys) {
            auto it = known_.find(key);
            std::shared_ptr<Accessory> accessory;
            // An accessory marked as disconnected is not revived: its key gets a new object,
            // reported as connected.
            if (it != known_.end() && it->second->isConnected()) {
                accessory = it->second;
            } else {
                accessory = make(key);
                events.emplace_back(accessory, true);
            }
            now[key] = accessory;
            present.push_back(accessory);
        }
        // With A and B known and keys B and C, C was made above, and A is now marked and reported
        // as gone.
        for (const auto& [key, accessory] : known_) {
            if (now.count(key) == 0) {
                accessory->setConnected(false);
                events.emplace_back(accessory, false);
            }
        }
        known_ = std::move(now);
        changed = changed_;
    }
    // Reported after the lock is released, so a listener may call back into the roster.
    for (const auto& [accessory, connected] : events) {
        if (changed) {
            changed(accessory, connected);
        }
    }
    return present;
}

} // namespace platform::accessory
