#include "payment/model/LeadingInteger.h"
#include "payment/model/NRVJSCard.h"

#include <ctime>

namespace payment {

namespace {

constexpr long long kCenturyOfTwoDigitYears = 2000;
// No card read today can have expired before this year: treat older dates as garbage.
constexpr long long kEarliestFollowingYear = 2012;

// 00:00:00 local time on the first day of the month; none when the calendar cannot name it.
std::optional<Date> startOfMonth(long long year, int month) {
    std::tm start{};
    start.tm_year = static_cast<int>(year - 1900);
    start.tm_mon = month - 1;
    start.tm_mday = 1;
    start.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&start);
    if (seconds == static_cast<std::time_t>(-1)) {
        return std::nullopt;
    }
    return std::chrono::system_clock::from_time_t(seconds);
}

} // namespace

bool NRVJSCard::hasExpiredWithMonth(std::string_view month, std::string_view year) {
    return hasExpiredWithMonth(month, year, std::chrono::system_clock::now());
}

// The card is good for the whole of its expiry month: it expires when the following month
// begins, not at the start of the month's last day.
bool NRVJSCard::hasExpiredWithMonth(std::string_view month, std::string_view year, Date now) {
    if (year.empty()) {
        return true;
    }
    const long long expiryMonth = leadingIntegerValue(month);
    if (expiryMonth < 1 || expiryMonth > 12) {
        return true;
    }
    const long long expiryYear = leadingIntegerValue(year) + kCenturyOfTwoDigitYears;
    const long long followingYear = expiryMonth == 12 ? expiryYear + 1 : expiryYear;
    const int followingMonth = expiryMonth == 12 ? 1 : static_cast<int>(expiryMonth) + 1;
    if (followingYear < kEarliestFollowingYear) {
        return true;
    }
    const std::optional<Date> end = startOfMonth(followingYear, followingMonth);
    return !end || now >= *end;
}

} // namespace payment
