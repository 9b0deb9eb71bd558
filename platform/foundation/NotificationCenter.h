#pragma once

#include <any>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace platform {

struct Notification {
    std::string name;
    const void* sender = nullptr;
    std::map<std::string, std::any> userInfo;
};

// Broadcast events by name. Observers run synchronously on the posting thread, in the order
// they were added; an observer may add or remove observers while it runs.
class NotificationCenter {
public:
    using ObserverId = unsigned long;
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    ObserverId addObserver(const std::string& name, Handler handler);
    void removeObserver(ObserverId id);
    void post(const Notification& notification);
    void post(const std::string& name, const void* sender = nullptr) {
        post(Notification{name, sender, {}});
    }

private:
    std::mutex mutex_;
    std::map<ObserverId, std::pair<std::string, Handler>> observers_;
    ObserverId nextId_ = 1;
};

} // namespace platform
