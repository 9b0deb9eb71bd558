#pragma once

#include "payment/model/ServerPattern.h"

#include <memory>
#include <optional>
#include <string>

namespace payment {

// A back-end pattern compiled on first use and kept. A text that did not compile is not tried
// again, so a form asking on every keystroke logs it once; a changed text is tried afresh.
class LazyServerPattern {
public:
    std::shared_ptr<const ServerPattern> get(const std::optional<std::string>& pattern) const;
    void set(std::shared_ptr<const ServerPattern> compiled) {
        compiled_ = std::move(compiled);
        failed_.reset();
    }

private:
    mutable std::shared_ptr<const ServerPattern> compiled_;
    mutable std::optional<std::string> failed_;
};

} // namespace payment
