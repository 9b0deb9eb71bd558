/*
 * Answers the form side's date and text conversions by checking the type first and then handing
 * the work to the payment model's NRVCashierDateFormatter. A type other than fully qualified or
 * day only, or a missing date in stringForDate, ends here with nullopt and does not reach the
 * model.
 */
#include "payment/forms/NRVCashierDateFormatter2.h"

#include "payment/model/NRVCashierDateFormatter.h"

namespace payment {

namespace {

bool supported(long type) {
    return type == NRVCashierDateTypeFullyQualified || type == NRVCashierDateTypeDayOnly;
}

} // namespace

const NRVCashierDateFormatter2& NRVCashierDateFormatter2::sharedInstance() {
    static const NRVCashierDateFormatter2 instance;
    return instance;
}

std::optional<std::string> NRVCashierDateFormatter2::stringForDate(const std::optional<Date>& date,
                                                                   long type) const {
    if (!date || !supported(type))
        return std::nullopt;
    return NRVCashierDateFormatter::sharedInstance().stringForDate(date, type);
}

std::optional<Date> NRVCashierDateFormatter2::dateForString(const std::optional<std::string>& text,
                                                            long type) const {
    // Unlike a missing date in stringForDate, a missing text is not stopped here: it goes on to
    // the model formatter.
    if (!supported(type))
        return std::nullopt;
    return NRVCashierDateFormatter::sharedInstance().dateForString(text, type);
}

Date NRVCashierDateFormatter2::dateAtMidnightWithGMT(Date date) {
    return NRVCashierDateFormatter::dateAtMidnightWithGMT(date);
}

} // namespace payment
