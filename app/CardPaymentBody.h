#pragma once

#include "payment/model/Decimal.h"
#include "platform/foundation/Result.h"

#include <optional>
#include <string>
#include <string_view>

// The page's card-payment request: the amount in cents, "-", and the page's own reference for
// the sale.
struct CardPaymentBody {
    // Digits only: `totalFromCents` accepts it.
    std::string amountText;
    // Everything after the first "-", exactly as the page sent it.
    std::string reference;
};

// The checkout total of an amount in cents: the amount divided by 100 in exact decimal
// arithmetic. None unless the text is 1 to 15 digits: a checkout must never start for an
// amount the page did not clearly send.
std::optional<payment::Decimal> totalFromCents(std::string_view amountText);

// Splits the body at its first "-"; a body without one, with an amount `totalFromCents`
// refuses or that is zero, or with an empty reference, is an error.
platform::Result<CardPaymentBody> parseCardPaymentBody(std::string_view body);

// The plain sentence the cashier reads for a refused payment request: the amount's limits and
// a zero amount as they are; a body that cannot be read as such.
std::string cardPaymentRefusalForCashier(const platform::Error& refusal);
