/*
 * Passes seconds on to the shared angle-style formatting, and answers every parse with nothing,
 * whatever the text holds.
 */
#include "payment/NRVUIElements/NRVDurationFormatter.h"

#include "payment/NRVUIElements/NRVDurationFormatting.h"

namespace payment {

std::string NRVDurationFormatter::stringFromNumber(double seconds) const {
    return stringByFormattingTimeInterval(seconds);
}

std::optional<double> NRVDurationFormatter::numberFromString(const std::string&) const {
    return std::nullopt;
}

} // namespace payment
