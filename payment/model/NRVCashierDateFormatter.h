#pragma once

#include "payment/model/Date.h"

#include <optional>
#include <string>

namespace payment {

// The date texts of the back end.
enum NRVCashierDateType : long {
    // "yyyy-MM-dd'T'HH:mm:ssZZZ": any numeric offset when read, always +0000 when written.
    NRVCashierDateTypeFullyQualified = 1,
    // "yyyy-MM-dd", the day taken at 00:00:00 GMT.
    NRVCashierDateTypeDayOnly = 2,
    // ISO 8601 in UTC: "yyyy-MM-dd'T'HH:mm:ss'Z'" when written; with or without milliseconds
    // and with "Z", a numeric offset or no zone when read.
    NRVCashierDateTypeISO8601 = 3,
};

// Converts between dates and the back end's date texts in the Gregorian calendar and GMT,
// whatever the machine's locale and time zone. Holds no state, so any instance serves any
// thread.
class NRVCashierDateFormatter {
public:
    static const NRVCashierDateFormatter& sharedInstance();

    // None for an absent text, a text that does not match the type, or an unknown type.
    std::optional<Date> dateForString(const std::optional<std::string>& text, long type) const;
    // None for an absent date or an unknown type.
    std::optional<std::string> stringForDate(const std::optional<Date>& date, long type) const;
    // The GMT day of `date` at 00:00:00 GMT.
    static Date dateAtMidnightWithGMT(Date date);
};

} // namespace payment
