/*
 * Compiles a pattern on demand; once one is held, it is returned whatever text is passed, until
 * set replaces it.
 */
#include "payment/model/LazyServerPattern.h"

namespace payment {

std::shared_ptr<const ServerPattern>
LazyServerPattern::get(const std::optional<std::string>& pattern) const {
    if (compiled_ || !pattern || pattern == failed_) {
        return compiled_;
    }
    compiled_ = ServerPattern::compile(*pattern);
    if (!compiled_) {
        failed_ = pattern;
    }
    return compiled_;
}

} // namespace payment
