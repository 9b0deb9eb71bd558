#pragma once

#include "payment/model/KLVJSCobrandingImageWrapper.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace payment {

// Finds the partner logo for a place on this device and remembers what it found for the rest of
// the login: the device and scale of the first successful lookup decide the answer.
class CobrandingLogoLookup {
public:
    // The logo address for `usage` among `sets`, or none. A miss is not remembered.
    std::optional<std::string> urlStringForCoBrandingImageUsage(
        const std::vector<std::shared_ptr<KLVJSCobrandingImageWrapper>>& sets, long usage);

private:
    std::mutex mutex_;
    std::map<long, std::string> cache_;
};

} // namespace payment
