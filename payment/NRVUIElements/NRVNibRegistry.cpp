/*
 * Keeps one process-wide table of view builders behind a mutex, which each method locks while it
 * touches the table.
 */
#include "payment/NRVUIElements/NRVNibRegistry.h"

namespace payment {

NRVNibRegistry& NRVNibRegistry::shared() {
    // Allocated once and not destroyed, so it stays usable during static destruction.
    static NRVNibRegistry* registry = new NRVNibRegistry();
    return *registry;
}

void NRVNibRegistry::registerNib(const std::string& name, Builder builder) {
    std::lock_guard lock(mutex_);
    builders_[name] = std::move(builder);
}

bool NRVNibRegistry::hasNib(const std::string& name) const {
    std::lock_guard lock(mutex_);
    return builders_.count(name) > 0;
}

NRVNibRegistry::TopLevelObjects NRVNibRegistry::instantiate(const std::string& name) const {
    Builder builder;
    {
        std::lock_guard lock(mutex_);
        auto it = builders_.find(name);
        if (it == builders_.end() || !it->second) {
            return {};
        }
        // Copied so that it runs unlocked: a builder may itself use the registry.
        builder = it->second;
    }
    return builder();
}

} // namespace payment
