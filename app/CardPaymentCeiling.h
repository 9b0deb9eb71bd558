#pragma once

#include "payment/model/Decimal.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/UserDefaults.h"

#include <optional>

// The largest card payment the page may ask for, in cents: the settings file's
// "cardPaymentCeilingCents" when it holds a positive whole number, else one million in the
// merchant's currency. A page that sends a runaway amount never reaches a checkout.
inline constexpr long kDefaultCardPaymentCeilingCents = 100000000;
inline constexpr const char* kCardPaymentCeilingKey = "cardPaymentCeilingCents";

long cardPaymentCeilingCents(const platform::UserDefaults& settings);

// An error naming the ceiling when `total` (in major units) is above it.
platform::Result<void> checkCardPaymentCeiling(const payment::Decimal& total, long ceilingCents);

// An error naming the limit when the merchant's settings carry one and `total` is above it.
platform::Result<void> checkMerchantCheckoutLimit(const payment::Decimal& total,
                                                  const std::optional<payment::Decimal>& limit);
