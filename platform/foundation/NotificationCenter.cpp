/*
 * Keeps a table of named handlers and calls those whose name equals that of a posted notification.
 * One mutex guards the table while entries are added, removed or collected, and is released before
 * the handlers run. Ids count upwards, so the map's order by id is also the order of registration.
 */
#include "platform/foundation/NotificationCenter.h"

#include <vector>

namespace platform {

NotificationCenter& NotificationCenter::defaultCenter() {
    // Allocated once and never deleted, so code that runs during program exit can still use it.
    static NotificationCenter* center = new NotificationCenter();
    return *center;
}

NotificationCenter::ObserverId NotificationCenter::addObserver(const std::string& name,
                                                               Handler handler) {
    std::lock_guard lock(mutex_);
    ObserverId id = nextId_++;
    observers_.emplace(id, std::make_pair(name, std::move(handler)));
    return id;
}

void NotificationCenter::removeObserver(ObserverId id) {
    std::lock_guard lock(mutex_);
    observers_.erase(id);
}

void NotificationCenter::post(const Notification& notification) {
    // These are copies, so a handler removed during a post is still called for that post.
    std::vector<Handler> handlers;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, entry] : observers_) {
            if (entry.first == notification.name) {
                handlers.push_back(entry.second);
            }
        }
    }
    for (const auto& h : handlers) {
        h(notification);
    }
}

} // namespace platform
