#pragma once

#include "platform/accessory/AccessoryBackend.h"
#include "platform/dispatch/Queue.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::accessory {

// The process's connected accessories, gathered from its backends, and the connect and
// disconnect events, delivered on each observer's own queue.
class AccessoryManager {
public:
    using Observer = std::function<void(const std::shared_ptr<Accessory>&, bool connected)>;

    static AccessoryManager& shared();

    // Replaces the backends; returns false when backends were set already and `onlyIfNone`.
    bool setBackends(std::vector<std::shared_ptr<AccessoryBackend>> backends,
                     bool onlyIfNone = false);
    // Every connected accessory, backend by backend in list order.
    std::vector<std::shared_ptr<Accessory>> connectedAccessories();

    uint64_t addObserver(Queue& queue, Observer observer);
    void removeObserver(uint64_t id);

private:
    AccessoryManager() = default;
    void report(const std::shared_ptr<Accessory>& accessory, bool connected);

    struct Registration {
        Queue* queue;
        std::shared_ptr<Observer> observer;
    };
    std::mutex mutex_;
    std::vector<std::shared_ptr<AccessoryBackend>> backends_;
    std::map<uint64_t, Registration> observers_;
    uint64_t nextObserver_ = 1;
};

} // namespace platform::accessory
