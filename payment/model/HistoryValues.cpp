/*
 * Turns history time text into a date on demand; once a date is held, read or set, later calls
 * ignore their text.
 */
#include "payment/model/HistoryValues.h"

#include "payment/model/NRVCashierDateFormatter.h"

namespace payment {

std::optional<Date> CachedTimestamp::get(const std::optional<std::string>& text) const {
    if (!date_ && text && !text->empty()) {
        date_ = NRVCashierDateFormatter::sharedInstance().dateForString(text,
                                                                        NRVCashierDateTypeISO8601);
    }
    return date_;
}

} // namespace payment
