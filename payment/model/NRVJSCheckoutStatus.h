#pragma once

#include <optional>
#include <string>

namespace payment {

// The status of a checkout result, from the back end's status code text.
enum NRVJSCheckoutStatus : int {
    NRVJSCheckoutStatusUnknown = 0,
    NRVJSCheckoutStatusSuccess = 1, // "11"
    NRVJSCheckoutStatus10 = 2,
    NRVJSCheckoutStatusFailed = 3, // "20"
    NRVJSCheckoutStatus14 = 4,
    NRVJSCheckoutStatus15 = 5,
    NRVJSCheckoutStatusMinus1 = 6,
    NRVJSCheckoutStatusPending = 7, // "30": still running, the one status that can be cancelled
    NRVJSCheckoutStatus33 = 8,
};

// Compared exactly; an empty, absent or unlisted text gives Unknown.
NRVJSCheckoutStatus NRVJSCheckoutStatusFromString(const std::optional<std::string>& text);

} // namespace payment
