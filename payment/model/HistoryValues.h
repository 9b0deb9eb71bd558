#pragma once

#include "payment/model/Date.h"
#include "payment/model/Decimal.h"
#include "payment/model/Value.h"

#include <optional>
#include <string>

namespace payment {

// An amount of a history record: the JSON number exactly as written.
inline std::optional<Decimal> historyAmount(const Json* number) {
    return number ? Decimal::fromJson(*number) : std::nullopt;
}

// A count of a history record; 0 when absent or negative.
inline unsigned long long historyCount(std::optional<long long> number) {
    return number && *number > 0 ? static_cast<unsigned long long>(*number) : 0;
}

// A history time: its ISO 8601 text is read once and the date kept; a text that does not read
// is tried again on the next call.
class CachedTimestamp {
public:
    std::optional<Date> get(const std::optional<std::string>& text) const;
    void set(std::optional<Date> date) { date_ = date; }

private:
    mutable std::optional<Date> date_;
};

} // namespace payment
