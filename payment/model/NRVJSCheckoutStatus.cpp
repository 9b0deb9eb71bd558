/*
 * Maps a status code text to its enum value by a search through a fixed table.
 */
#include "payment/model/NRVJSCheckoutStatus.h"

#include <utility>

namespace payment {

NRVJSCheckoutStatus NRVJSCheckoutStatusFromString(const std::optional<std::string>& text) {
    static const std::pair<const char*, NRVJSCheckoutStatus> kStatuses[] = {
        {"11", NRVJSCheckoutStatusSuccess}, {"20", NRVJSCheckoutStatusFailed},
        {"14", NRVJSCheckoutStatus14},      {"15", NRVJSCheckoutStatus15},
        {"-1", NRVJSCheckoutStatusMinus1},  {"10", NRVJSCheckoutStatus10},
        {"30", NRVJSCheckoutStatusPending}, {"33", NRVJSCheckoutStatus33},
    };
    for (const auto& [code, status] : kStatuses) {
        // An absent text equals no code, so it runs through to Unknown like an unlisted one; "011"
        // does not match "11".
        if (text == code) {
            return status;
        }
    }
    return NRVJSCheckoutStatusUnknown;
}

} // namespace payment
