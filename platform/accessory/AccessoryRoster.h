#pragma once

#include "platform/accessory/AccessoryBackend.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace platform::accessory {

// What a system backend found on its last look, by device key: an accessory keeps its object
// while it stays connected, and what came and went is reported.
class AccessoryRoster {
public:
    using Make = std::function<std::shared_ptr<Accessory>(const std::string& key)>;

    void start(AccessoryBackend::Changed changed);
    // The accessories of `keys`, in that order; `make` describes the keys not held yet.
    std::vector<std::shared_ptr<Accessory>> update(const std::vector<std::string>& keys,
                                                   const Make& make);

private:
    std::mutex mutex_;
    AccessoryBackend::Changed changed_;
    std::map<std::string, std::shared_ptr<Accessory>> known_;
};

} // namespace platform::accessory
