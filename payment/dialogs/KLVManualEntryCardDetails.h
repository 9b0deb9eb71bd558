#pragma once

#include "payment/model/Value.h"
#include "platform/foundation/Result.h"

#include <string>

namespace payment {

// The card a merchant keyed in, as the manual-entry form collects it under "credit_card"
// ("number", "expiration_month", "expiration_year", "cvv"), turned into the card-details record
// the gateway payment takes: {"pan", "expiry_date" (YYMM), "csc"}.
struct KLVManualEntryCardDetails {
    // Year then month, two digits each; a four-digit year gives its last two ("2025", "12"
    // give "2512"); a missing or non-numeric entry counts as 0.
    static std::string expiryText(const Json& card);
    // The record as compact JSON text.
    static std::string recordText(const Json& card);
    // Refuses what cannot be a card: an empty or Luhn-invalid number (401), an empty or past
    // expiry (411), an empty security code (the web service's invalid-parameter error).
    static platform::Result<void> check(const Json& card);
    // Overwrites every text in the value with zeros, so the card leaves no copy in freed memory.
    static void wipe(Json& value);
    static void wipe(std::string& text);
};

} // namespace payment
