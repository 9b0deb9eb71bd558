/*
 * Merges the accessories of several backends and passes their connect and disconnect events to
 * observers. One mutex guards the backends and the observers; calls into a backend are made on a
 * copy of the list, outside the lock. Events reach observers through their own queues.
 */
#include "platform/accessory/AccessoryManager.h"

namespace platform::accessory {

AccessoryManager& AccessoryManager::shared() {
    static AccessoryManager manager;
    return manager;
}

bool AccessoryManager::setBackends(std::vector<std::shared_ptr<AccessoryBackend>> backends,
                                   bool onlyIfNone) {
    {
        std::lock_guard lock(mutex_);
        if (onlyIfNone && !backends_.empty()) {
            return false;
        }
        backends_ = backends;
    }
    // Started without the lock, since a backend may report from within start() and report() takes
    // the same mutex.
    for (const auto& backend : backends) {
        backend->start([this](const std::shared_ptr<Accessory>& accessory, bool connected) {
            report(accessory, connected);
        });
    }
    return true;
}

std::vector<std::shared_ptr<Accessory>> AccessoryManager::connectedAccessories() {
    std::vector<std::shared_ptr<AccessoryBackend>> backends;
    {
        std::lock_guard lock(mutex_);
        backends = backends_;
    }
    std::vector<std::shared_ptr<Accessory>> all;
    for (const auto& backend : backends) {
        for (auto& accessory : backend->connectedAccessories()) {
            all.push_back(std::move(accessory));
        }
    }
    return all;
}

uint64_t AccessoryManager::addObserver(Queue& queue, Observer observer) {
    std::lock_guard lock(mutex_);
    uint64_t id = nextObserver_++;
    // The queue is kept as a plain pointer and must outlive the registration.
    observers_[id] = {&queue, std::make_shared<Observer>(std::move(observer))};
    return id;
}

void AccessoryManager::removeObserver(uint64_t id) {
    std::lock_guard lock(mutex_);
    observers_.erase(id);
}

void AccessoryManager::report(const std::shared_ptr<Accessory>& accessory, bool connected) {
    std::lock_guard lock(mutex_);
    for (const auto& [id, registration] : observers_) {
        // The block shares ownership of the observer, so one queued before removeObserver() can
        // still run afterwards.
        auto observer = registration.observer;
        registration.queue->async(
            [observer, accessory, connected] { (*observer)(accessory, connected); });
    }
}

} // namespace platform::accessory
