/*
 * Reads the till's ceiling from the settings and compares a checkout total with it and with the
 * merchant's limit. A total equal to either bound passes. Codes 4 and 5 make
 * cardPaymentRefusalForCashier show these descriptions, so they must read as sentences.
 */
#include "app/CardPaymentCeiling.h"

#include <string>

long cardPaymentCeilingCents(const platform::UserDefaults& settings) {
    auto value = settings.objectForKey(kCardPaymentCeilingKey);
    // The type is tested before the value is read; 0, -5, 12.5 or the text "500" gives the
    // default.
    if (value && value->is_number_integer() && value->get<long>() > 0) {
        return value->get<long>();
    }
    return kDefaultCardPaymentCeilingCents;
}

platform::Result<void> checkCardPaymentCeiling(const payment::Decimal& total, long ceilingCents) {
    auto cents = payment::Decimal::parse(std::to_string(ceilingCents));
    // Cents become major units: 100000000 turns into 1000000.
    auto ceiling = cents ? cents->multipliedByPowerOf10(-2) : std::nullopt;
    if (ceiling && total > *ceiling) {
        return platform::Error("CardPaymentBody", 4,
                               "the amount is above the till's ceiling of " +
                                   ceiling->stringValueTwoDecimalDigits());
    }
    return {};
}

platform::Result<void> checkMerchantCheckoutLimit(const payment::Decimal& total,
                                                  const std::optional<payment::Decimal>& limit) {
    if (limit && total > *limit) {
        return platform::Error("CardPaymentBody", 5,
                               "the amount is above the merchant's limit of " +
                                   limit->stringValueTwoDecimalDigits());
    }
    return {};
}
