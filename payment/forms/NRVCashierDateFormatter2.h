#pragma once

#include "payment/model/Date.h"

#include <optional>
#include <string>

namespace payment {

// The day and timestamp texts of the form values, in the Gregorian calendar and GMT. It answers
// date types 1 (fully qualified) and 2 (day only) and none for any other; the conversions are the
// payment model's, so both formatters always agree.
class NRVCashierDateFormatter2 {
public:
    static const NRVCashierDateFormatter2& sharedInstance();

    std::optional<std::string> stringForDate(const std::optional<Date>& date, long type) const;
    std::optional<Date> dateForString(const std::optional<std::string>& text, long type) const;
    static Date dateAtMidnightWithGMT(Date date);
};

} // namespace payment
