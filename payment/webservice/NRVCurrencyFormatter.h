#pragma once

#include "payment/model/Decimal.h"

#include <string>

namespace payment {

// Formats amounts as money in one locale and currency, from the exact decimal text, never
// through binary floating point.
class NRVCurrencyFormatter {
public:
    // The currency is the locale's own until setCurrencyCode replaces it.
    explicit NRVCurrencyFormatter(std::string localeIdentifier);

    const std::string& localeIdentifier() const { return localeIdentifier_; }
    // "" when the locale names no currency.
    const std::string& currencyCode() const { return currencyCode_; }
    void setCurrencyCode(std::string code) { currencyCode_ = std::move(code); }

    // "€12.50", "12,50 €"; without a currency, the plain number of the locale.
    std::string stringFromNumber(const Decimal& amount) const;

private:
    std::string localeIdentifier_;
    std::string currencyCode_;
};

} // namespace payment
