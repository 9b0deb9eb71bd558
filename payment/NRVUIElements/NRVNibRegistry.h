#pragma once

#include "platform/foundation/Bundle.h"
#include "platform/ui/View.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace payment {

// Interface files as code: a builder registered under the file's name makes its top-level
// objects (views with their outlets set). Loading answers the first of them of the asked class.
class NRVNibRegistry {
public:
    using TopLevelObjects = std::vector<std::shared_ptr<platform::ui::View>>;
    using Builder = std::function<TopLevelObjects()>;

    static NRVNibRegistry& shared();

    // A later registration under the same name replaces the earlier one.
    void registerNib(const std::string& name, Builder builder);
    bool hasNib(const std::string& name) const;
    // Builds the file's objects afresh; empty when no builder has the name.
    TopLevelObjects instantiate(const std::string& name) const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, Builder> builders_;
};

// The first top-level view of the file that is a T (or a subclass); null when there is none.
// The bundle is where the file would be looked for; registered files serve every bundle.
template <typename T>
std::shared_ptr<T> viewFromNibNamed(const std::string& name,
                                    const platform::Bundle* bundle = nullptr) {
    (void)bundle;
    for (auto& object : NRVNibRegistry::shared().instantiate(name)) {
        if (auto view = std::dynamic_pointer_cast<T>(object)) {
            return view;
        }
    }
    return nullptr;
}

} // namespace payment
